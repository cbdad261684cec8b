' What the VBScript clients share: one "ok"/"not ok" line per check with the
' script's file and line, what the check expected and what it got; the counts,
' and the closing pass line the runner looks for. Wine's VBScript runs neither
' ExecuteGlobal nor .wsf files, so the build appends this file to each
' client's script: its procedures serve the lines above, and its state starts
' Empty until the first check.
Dim checksPassed, checksFailed, checkedLines

Function CheckedScript()
    CheckedScript = CreateObject("Scripting.FileSystemObject").GetFileName(WScript.ScriptFullName)
End Function

' VBScript tells a procedure nothing of its caller: a check's line is the
' line of the script that names it.
Function CheckLine(name)
    If IsEmpty(checkedLines) Then checkedLines = Split(Replace(CreateObject( _
        "Scripting.FileSystemObject").OpenTextFile(WScript.ScriptFullName).ReadAll, vbCr, ""), vbLf)
    Dim i
    For i = 0 To UBound(checkedLines)
        If InStr(checkedLines(i), "Check """ & name & """") > 0 Then
            CheckLine = i + 1
            Exit Function
        End If
    Next
    CheckLine = "?"
End Function

' A value with its type, control characters spelled out: "A" & vbTab & "B"
' shows as "A\x09B" (String).
Function Shown(value)
    If IsObject(value) Then
        Shown = "object (" & TypeName(value) & ")"
        Exit Function
    End If
    If IsNull(value) Or IsEmpty(value) Then
        Shown = TypeName(value)
        Exit Function
    End If
    Dim text, i, code
    If VarType(value) = vbString Then
        text = """"
        For i = 1 To Len(value)
            code = Asc(Mid(value, i, 1))
            If code >= 0 And code < 32 Then
                text = text & "\x" & Right("0" & Hex(code), 2)
            Else
                text = text & Mid(value, i, 1)
            End If
        Next
        text = text & """"
    Else
        text = CStr(value)
    End If
    Shown = text & " (" & TypeName(value) & ")"
End Function

' Passes when both are equal and of one type: 1 is not "1", nor an Integer a Long.
Sub Check(name, actual, expected)
    Dim where : where = CheckedScript() & ":" & CheckLine(name) & ": " & name
    If actual = expected And TypeName(actual) = TypeName(expected) Then
        checksPassed = CLng(checksPassed) + 1
        WScript.Echo "ok - vbs " & where
    Else
        checksFailed = CLng(checksFailed) + 1
        WScript.Echo "not ok - vbs " & where & ": expected " & Shown(expected) & ", got " & Shown(actual)
    End If
End Sub

Sub FinishChecks()
    WScript.Echo "vbs: " & CLng(checksPassed) & " passed, " & CLng(checksFailed) & " failed"
    If CLng(checksFailed) = 0 Then WScript.Echo "pass: " & CheckedScript()
End Sub
