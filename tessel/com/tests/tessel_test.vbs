' Late-bound use of Tessel.clsTessel as a script host sees it. Check and
' FinishChecks come from comkit/testing/checks.vbs, which the build appends.
Option Explicit

Dim t : Set t = CreateObject("Tessel.clsTessel")

' Number words, case, printer codes, line breaks
Check "NumberToText 0", t.NumberToText(0), ""
Check "NumberToText 1005", t.NumberToText(1005), "One Thousand Five "
Check "NumberToText 1234567", t.NumberToText(1234567), "Twelve Lakh Thirty Four Thousand Five Hundred Sixty Seven "
Check "NumberToText 10000000", t.NumberToText(10000000), "One Crore "
Check "NumberToText 40", t.NumberToText(40), "Fourty "
Dim text : text = "abc Def"
Check "ConvertToCapital", t.ConvertToCapital((text)), "ABC DEF"
Check "ConvertToCapital leaves argument", text, "abc Def"
Check "ConvertToProper", t.ConvertToProper("hELLO wORLD"), "Hello World"
Check "ConvertToProper hyphen", t.ConvertToProper("one-two"), "One-two"
Check "ConvertToProper tab", t.ConvertToProper("a" & vbTab & "b"), "A" & vbTab & "B"
Check "PrintingBold", t.PrintingBold("Total"), Chr(27) & "ETotal" & Chr(27) & "F"
Check "PrintingLarge empty", t.PrintingLarge(""), Chr(14)
Check "RemoveEnters", t.RemoveEnters("A" & vbCrLf & "B" & vbCrLf), "A  B  "
Check "RemoveEnters bare LF", t.RemoveEnters("A" & vbLf & "B"), "A" & vbLf & "B"

' Positions: Integer results
Check "ReportCenterPos 80/10", t.ReportCenterPos(String(10, "x"), 80), CInt(34)
Check "ReportCenterPos 80/13", t.ReportCenterPos(String(13, "x"), 80), CInt(32)
Check "ReportRightPos 80/11", t.ReportRightPos(String(11, "x"), 80), CInt(68)
Check "ReportRightPos 80/100", t.ReportRightPos(String(100, "x"), 80), CInt(-21)
Check "ReportCenterPos empty/0", t.ReportCenterPos("", 0), CInt(-1)

' By-reference parameters take values in parentheses (Wine passes no by-reference variants)
Check "AllowOnlyNumric 55", t.AllowOnlyNumric((55)), CInt(55)
Check "AllowOnlyNumric 46", t.AllowOnlyNumric((46)), CInt(46)
Check "AllowOnlyNumric 45", t.AllowOnlyNumric((45)), CInt(0)
Check "AllowOnlyNumric -1", t.AllowOnlyNumric((-1)), CInt(0)
Check "AllowPhoneNos 40", t.AllowPhoneNos((40)), CInt(40)
Check "AllowPhoneNos 45", t.AllowPhoneNos((45)), CInt(45)
Check "AllowPhoneNos 43", t.AllowPhoneNos((43)), CInt(0)

' frm starts unset; clearing without a form fails
Check "frm unset", t.frm Is Nothing, True
On Error Resume Next
t.ClearTextBoxes
Check "ClearTextBoxes unset Err.Number", Err.Number, CLng(91)
Err.Clear

' Overflow reaches the script as run-time error 6
t.ReportRightPos "", -32768
Check "ReportRightPos overflow Err.Number", Err.Number, CLng(6)
Check "ReportRightPos overflow Err.Description", Err.Description, "Overflow"
Check "ReportRightPos overflow Err.Source", Err.Source, "Tessel.clsTessel"
Err.Clear
t.RemoveEnters String(32768, "a")
Check "RemoveEnters overflow Err.Number", Err.Number, CLng(6)
Err.Clear
t.ReportCenterPos String(40000, "a"), -32768
Check "ReportCenterPos overflow Err.Number", Err.Number, CLng(6)
Err.Clear
On Error GoTo 0

Set t = Nothing
FinishChecks
