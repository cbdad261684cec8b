// Late-bound use of Tessel.clsTessel from JScript. One "ok"/"not ok" line per
// check with the script's file and line, what it expected and what it got; the
// counts, and a closing pass line the runner looks for.
var passes = 0;
var failures = 0;

var files = new ActiveXObject("Scripting.FileSystemObject");
var scriptName = files.GetFileName(WScript.ScriptFullName);
var scriptLines = files.OpenTextFile(WScript.ScriptFullName).ReadAll().replace(/\r/g, "").split("\n");
files = null;

// JScript tells a function nothing of its caller: a check's line is the line
// of the script that names it.
function checkLine(name) {
    for (var i = 0; i < scriptLines.length; i++)
        if (scriptLines[i].indexOf('check("' + name + '"') >= 0) return i + 1;
    return "?";
}

// A value as the checks print it: strings quoted with control characters
// spelled out, then its type.
function shown(value) {
    if (typeof value !== "string") return String(value) + " (" + typeof value + ")";
    var text = "";
    for (var i = 0; i < value.length; i++) {
        var code = value.charCodeAt(i);
        text += code < 32 ? "\\x" + (code < 16 ? "0" : "") + code.toString(16).toUpperCase()
                          : value.charAt(i);
    }
    return '"' + text + '" (string)';
}

function check(name, actual, expected) {
    var where = scriptName + ":" + checkLine(name) + ": " + name;
    if (actual === expected) {
        passes++;
        WScript.Echo("ok - js " + where);
    } else {
        failures++;
        WScript.Echo("not ok - js " + where + ": expected " + shown(expected) + ", got " +
                     shown(actual));
    }
}

function repeat(character, count) {
    var text = "";
    for (var i = 0; i < count; i++) text += character;
    return text;
}

function errorNumber(action) {
    try {
        action();
    } catch (e) {
        return [e.number & 0xFFFF, e.description];
    }
    return [0, ""];
}

var t = new ActiveXObject("Tessel.clsTessel");

check("NumberToText 0", t.NumberToText(0), "");
check("NumberToText 7", t.NumberToText(7), "Seven ");
check("NumberToText 11000", t.NumberToText(11000), "Eleven Thousand ");
check("NumberToText 1000000", t.NumberToText(1000000), "Ten Lakh ");
check("NumberToText 123456789", t.NumberToText(123456789),
      "Twelve Crore Thirty Four Lakh Fifty Six Thousand Seven Hundred Eighty Nine ");
check("ConvertToCapital", t.ConvertToCapital("abc Def"), "ABC DEF");
check("ConvertToProper", t.ConvertToProper("hELLO wORLD"), "Hello World");
check("PrintingBold", t.PrintingBold("Total"), "\x1bETotal\x1bF");
check("PrintingLarge", t.PrintingLarge("Title"), "\x0eTitle");
check("RemoveEnters", t.RemoveEnters("A\r\nB\r\n"), "A  B  ");
check("ReportCenterPos 132/20", t.ReportCenterPos(repeat("x", 20), 132), 55);
check("ReportRightPos 132/20", t.ReportRightPos(repeat("x", 20), 132), 111);
check("ReportCenterPos 40/40", t.ReportCenterPos(repeat("x", 40), 40), -1);
check("AllowOnlyNumric 57", t.AllowOnlyNumric(57), 57);
check("AllowOnlyNumric 32", t.AllowOnlyNumric(32), 0);
check("AllowPhoneNos 40", t.AllowPhoneNos(40), 40);
check("AllowPhoneNos 43", t.AllowPhoneNos(43), 0);
check("frm unset", t.frm, null);

var overflow = errorNumber(function () { t.ReportRightPos("", -32768); });
check("ReportRightPos overflow number", overflow[0], 6);
check("ReportRightPos overflow description", overflow[1], "Overflow");
check("RemoveEnters overflow number",
      errorNumber(function () { t.RemoveEnters(repeat("a", 32768)); })[0], 6);
check("ClearComboBoxes unset frm number", errorNumber(function () { t.ClearComboBoxes(); })[0], 91);

t = null;
WScript.Echo("js: " + passes + " passed, " + failures + " failed");
if (failures === 0) WScript.Echo("pass: tessel_test.js");
