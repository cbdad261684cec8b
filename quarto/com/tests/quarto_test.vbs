' Late-bound use of Quarto.clsDatabase as a script host sees it, against the
' fake ADO registered in the test prefix under ADO's identifiers. Check and
' FinishChecks come from comkit/testing/checks.vbs, which the build appends.
Option Explicit

Dim db : Set db = CreateObject("Quarto.clsDatabase")
Check "cnnDatabase starts unset", db.cnnDatabase Is Nothing, True

' The installer refuses drivers it does not know: 0, and no message.
' By-reference arguments take values in parentheses (Wine passes no by-reference variants).
Check "CreateDSN with a driver not installed", _
    db.CreateDSN("QuartoScript", (3), "books.dbf", "C:\Data\", "", ""), CLng(0)
Check "CreateDSN with no driver name", _
    db.CreateDSN("QuartoScript", (17), "books.mdb", "C:\Data\", "ann", "pw"), CLng(0)

' The fake connection keeps what the component set on it.
Check "ConnectToDatabase", db.ConnectToDatabase("DSN=Books;Mode=Read", "ann", "pw"), CLng(0)
Dim cn : Set cn = db.cnnDatabase
Check "cnnDatabase ConnectionString", cn.ConnectionString, "DSN=Books;Mode=Read"
Check "cnnDatabase Provider", cn.Provider, "MSDASQL"
Check "cnnDatabase CommandTimeout", cn.CommandTimeout, CLng(20)
Check "cnnDatabase State", cn.State, CLng(1)
Check "ExecuteCmd in a transaction", db.ExecuteCmd("UPDATE Books SET Price = 10", (0)), CLng(0)

' A connection the script made itself replaces the component's.
Dim own : Set own = CreateObject("ADODB.Connection")
own.Open
Set db.cnnDatabase = own
Check "cnnDatabase holds the script's connection", db.cnnDatabase Is own, True
Check "ConnectToDatabase again replaces it", db.ConnectToDatabase("Other", "", ""), CLng(0)
Check "cnnDatabase no longer the script's", db.cnnDatabase Is own, False
Set cn = Nothing
Set own = Nothing

' Optional parameters left off, as scripts usually call.
Check "ConnectToDatabase without credentials", db.ConnectToDatabase("Books"), CLng(0)
Check "CreateDSN without user and password", _
    db.CreateDSN("QuartoScript", (17), "books.mdb", "C:\Data\"), CLng(0)

Set db = Nothing
FinishChecks
