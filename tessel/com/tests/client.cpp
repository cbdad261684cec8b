// Automation client for Tessel.dll: creates clsTessel by ProgID and checks it
// late-bound, early-bound and through the registered type library's offsets.
// `client bench` prints the cost of the COM layer instead.
#include <initguid.h>

#include "client_checks.h"
#include "control_kinds.h"
#include "host_form.h"
#include "number_to_text.h"
#include "registration.h"
#include "tessel.h"
#include "variant.h"

#include <windows.h>

#include <cguid.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <oleauto.h>
#include <string>
#include <vector>

namespace {

using comkit::ComPtr;
using comkit::referenceTo;
using comkit::variantOf;
using comkit::testing::Arguments;
using comkit::testing::call;
using comkit::testing::CallResult;
using comkit::testing::check;
using comkit::testing::checkNumber;
using comkit::testing::checkObject;
using comkit::testing::checkRaised;
using comkit::testing::checkResult;
using comkit::testing::checkReturned;
using comkit::testing::checkShown;
using comkit::testing::checkText;
using comkit::testing::describe;
using comkit::testing::hex;
using comkit::testing::idOf;
using comkit::testing::quoted;
using comkit::testing::textOf;

// "0x00000000 \"text\"": a call's result and the text it gave.
std::wstring resultWithText(HRESULT status, std::wstring_view text) {
    return hex(status) + L" " + quoted(text);
}
std::wstring resultWithNumber(HRESULT status, long number) {
    return hex(status) + L" " + std::to_wstring(number);
}

// Dispatch identifiers every client compiled against the library relies on.
void checkDispatchIds(IDispatch* tessel) {
    // The methods are numbered from 0x60030000 without gaps in the order of this table, while the
    // property has its own number. Moving or inserting a member in the library would shift these
    // values under clients that have them compiled in.
    comkit::testing::checkDispatchIds(tessel, {
                                                  {L"frm", 0x40030000},
                                                  {L"ClearTextBoxes", 0x60030000},
                                                  {L"ClearComboBoxes", 0x60030001},
                                                  {L"ClearCheckBoxes", 0x60030002},
                                                  {L"ClearMaskedEditBoxes", 0x60030003},
                                                  {L"AllowOnlyNumric", 0x60030004},
                                                  {L"AllowPhoneNos", 0x60030005},
                                                  {L"ConvertToCapital", 0x60030006},
                                                  {L"ConvertToProper", 0x60030007},
                                                  {L"NumberToText", 0x60030008},
                                                  {L"PrintingBold", 0x60030009},
                                                  {L"PrintingLarge", 0x6003000a},
                                                  {L"RemoveEnters", 0x6003000b},
                                                  {L"ReportCenterPos", 0x6003000c},
                                                  {L"ReportRightPos", 0x6003000d},
                                              });
}

// Every string-returning member, late-bound.
void checkLateBoundText(IDispatch* tessel) {
    const std::wstring longText(32768, L'a');
    // Number words keep their trailing space. 999999999 splits into 99 times 10,000,000, 99 times
    // 100,000, 99 times 1,000 and 999, which gives the Crore, Lakh, Thousand and Hundred parts in
    // that order. Each CR LF pair turns into two spaces in RemoveEnters, so the text keeps its
    // length.
    const struct {
        const char* name;
        const wchar_t* member;
        std::function<void(Arguments&)> arguments;
        std::wstring expected;
    } cases[] = {
        {"NumberToText 0", L"NumberToText", [](Arguments& a) { a.i4(0); }, L""},
        {"NumberToText 12345", L"NumberToText", [](Arguments& a) { a.i4(12345); },
         L"Twelve Thousand Three Hundred Fourty Five "},
        {"NumberToText 999999999", L"NumberToText", [](Arguments& a) { a.i4(999999999); },
         L"Ninety Nine Crore Ninety Nine Lakh Ninety Nine Thousand Nine Hundred Ninety Nine "},
        {"NumberToText from a string", L"NumberToText", [](Arguments& a) { a.text(L"110"); },
         L"One Hundred Ten "},
        {"ConvertToCapital", L"ConvertToCapital", [](Arguments& a) { a.text(L"abc Def"); },
         L"ABC DEF"},
        {"ConvertToProper", L"ConvertToProper", [](Arguments& a) { a.text(L"hELLO wORLD"); },
         L"Hello World"},
        {"ConvertToProper line break", L"ConvertToProper", [](Arguments& a) { a.text(L"a\r\nb"); },
         L"A\r\nB"},
        {"PrintingBold", L"PrintingBold", [](Arguments& a) { a.text(L"Total"); },
         L"\x1b"
         L"ETotal\x1b"
         L"F"},
        {"PrintingLarge empty", L"PrintingLarge", [](Arguments& a) { a.text(L""); }, L"\x0e"},
        {"RemoveEnters", L"RemoveEnters", [](Arguments& a) { a.text(L"A\r\nB\r\n"); }, L"A  B  "},
        {"RemoveEnters no break", L"RemoveEnters", [](Arguments& a) { a.text(L"plain"); },
         L"plain"},
    };
    // Arguments and result are new for each case, so nothing carries over from the call before.
    // The summary holds status, type and text together, so a right text in a wrong VARIANT type
    // fails as well.
    for (const auto& test : cases) {
        Arguments arguments;
        test.arguments(arguments);
        CallResult result;
        call(tessel, test.member, arguments, result);
        checkShown(std::string("late ") + test.name, comkit::testing::summary(result),
                   hex(S_OK) + L" BSTR " + quoted(test.expected));
    }
}

// Integer results and the overflow errors, late-bound.
void checkLateBoundIntegers(IDispatch* tessel) {
    const std::wstring ten(10, L'x');
    // The centre columns fit (width - length) / 2 - 1 with halves rounded to the even number: 79
    // and 10 give 33.5, hence 34, while 80 and 13 give 32.5, hence 32. The right-hand columns fit
    // width - length - 1, so 80 and 100 give -21: a negative column is a valid answer, not an
    // error. The key filters answer with the key itself or 0.
    const struct {
        const char* name;
        const wchar_t* member;
        std::function<void(Arguments&)> arguments;
        short expected;
    } cases[] = {
        {"ReportCenterPos 80/10", L"ReportCenterPos", [&](Arguments& a) { a.text(ten).i2(80); },
         34},
        {"ReportCenterPos 79/10", L"ReportCenterPos", [&](Arguments& a) { a.text(ten).i2(79); },
         34},
        {"ReportCenterPos 80/13", L"ReportCenterPos",
         [](Arguments& a) { a.text(std::wstring(13, L'x')).i2(80); }, 32},
        {"ReportRightPos 80/10", L"ReportRightPos", [&](Arguments& a) { a.text(ten).i2(80); }, 69},
        {"ReportRightPos empty/0", L"ReportRightPos", [](Arguments& a) { a.text(L"").i2(0); }, -1},
        {"ReportRightPos 80/100", L"ReportRightPos",
         [](Arguments& a) { a.text(std::wstring(100, L'x')).i2(80); }, -21},
        {"AllowOnlyNumric 55", L"AllowOnlyNumric", [](Arguments& a) { a.i2(55); }, 55},
        {"AllowOnlyNumric 8", L"AllowOnlyNumric", [](Arguments& a) { a.i2(8); }, 8},
        {"AllowOnlyNumric 13", L"AllowOnlyNumric", [](Arguments& a) { a.i2(13); }, 0},
        {"AllowOnlyNumric -1", L"AllowOnlyNumric", [](Arguments& a) { a.i2(-1); }, 0},
        {"AllowPhoneNos 41", L"AllowPhoneNos", [](Arguments& a) { a.i2(41); }, 41},
        {"AllowPhoneNos 32", L"AllowPhoneNos", [](Arguments& a) { a.i2(32); }, 0},
    };
    for (const auto& test : cases) {
        Arguments arguments;
        test.arguments(arguments);
        CallResult result;
        call(tessel, test.member, arguments, result);
        // The expected value is a short, so the VARIANT it is compared with is built from a 16-bit
        // integer.
        checkReturned(std::string("late ") + test.name, result, variantOf(test.expected));
    }

    // These inputs push a value out of the 16-bit range. Width -32768 less 1 is -32769, and
    // (-32768 - 40000) / 2 - 1 is -36385. A text of 32768 characters is one longer than the
    // largest short; the text with the CR at 32766 is 32767 long, which still fits, so that case
    // covers an overflow that does not come from the length.
    const struct {
        const char* name;
        const wchar_t* member;
        std::function<void(Arguments&)> arguments;
    } overflows[] = {
        {"ReportRightPos -32768", L"ReportRightPos", [](Arguments& a) { a.text(L"").i2(-32768); }},
        {"ReportCenterPos wide text", L"ReportCenterPos",
         [](Arguments& a) { a.text(std::wstring(40000, L'x')).i2(-32768); }},
        {"RemoveEnters 32768 characters", L"RemoveEnters",
         [](Arguments& a) { a.text(std::wstring(32768, L'a')); }},
        {"RemoveEnters CR at 32766", L"RemoveEnters",
         [](Arguments& a) { a.text(std::wstring(32765, L'a') + L"\r\n"); }},
    };
    // A late-bound failure has to bring the error number, the description and the source, since
    // that is what a script client gets to see.
    for (const auto& test : overflows) {
        Arguments arguments;
        test.arguments(arguments);
        CallResult result;
        call(tessel, test.member, arguments, result);
        checkRaised(std::string("late overflow ") + test.name, result,
                    static_cast<HRESULT>(0x800A0006), L"Overflow", L"Tessel.clsTessel");
    }
}

// The same members through the function table, and the error info behind a failure.
void checkEarlyBound(_clsTessel* tessel) {
    // Returned strings belong to the caller, so each one is freed after its check. The variable is
    // set back to null before the next call so that a call that fails without writing cannot show,
    // or free again, the earlier string.
    BSTR text = nullptr;
    HRESULT status = tessel->NumberToText(1005, &text);
    checkShown("early NumberToText", resultWithText(status, textOf(text)),
               resultWithText(S_OK, L"One Thousand Five "));
    SysFreeString(text);

    BSTR argument = SysAllocString(L"abc Def");
    text = nullptr;
    status = tessel->ConvertToCapital(&argument, &text);
    checkShown("early ConvertToCapital", resultWithText(status, textOf(text)),
               resultWithText(S_OK, L"ABC DEF"));
    // The text goes in by reference, so the member could replace the caller's string; this pins
    // down that the result is a separate string and the argument keeps its value.
    checkText("early ConvertToCapital leaves its argument", textOf(argument), L"abc Def");
    SysFreeString(text);
    text = nullptr;
    status = tessel->ConvertToProper(&argument, &text);
    checkShown("early ConvertToProper", resultWithText(status, textOf(text)),
               resultWithText(S_OK, L"Abc Def"));
    SysFreeString(text);
    SysFreeString(argument);
    // Automation treats a null BSTR as an empty string. The pointer to it is still valid here, so
    // the call must succeed, unlike one given a null pointer.
    argument = nullptr;
    text = nullptr;
    status = tessel->ConvertToProper(&argument, &text);
    checkShown("early ConvertToProper null string", resultWithText(status, textOf(text)),
               resultWithText(S_OK, L""));
    SysFreeString(text);

    BSTR total = SysAllocString(L"Total");
    text = nullptr;
    status = tessel->PrintingBold(total, &text);
    checkShown("early PrintingBold", resultWithText(status, textOf(text)),
               resultWithText(S_OK, L"\x1b"
                                    L"ETotal\x1b"
                                    L"F"));
    SysFreeString(text);
    text = nullptr;
    status = tessel->PrintingLarge(total, &text);
    checkShown("early PrintingLarge", resultWithText(status, textOf(text)),
               resultWithText(S_OK, L"\x0eTotal"));
    SysFreeString(text);
    SysFreeString(total);

    // The text has one lone LF and one CR LF pair: the first must survive and only the pair
    // becomes two spaces.
    BSTR lines = SysAllocString(L"A\nB\r\n");
    text = nullptr;
    status = tessel->RemoveEnters(lines, &text);
    checkShown("early RemoveEnters bare LF stays", resultWithText(status, textOf(text)),
               resultWithText(S_OK, L"A\nB  "));
    SysFreeString(text);
    SysFreeString(lines);

    // A null string counts as length 0, so width 80 gives 80 / 2 - 1 = 39 for the centre and 80 -
    // 1 = 79 for the right.
    short column = 0;
    status = tessel->ReportCenterPos(nullptr, 80, &column);
    checkShown("early ReportCenterPos null string", resultWithNumber(status, column),
               resultWithNumber(S_OK, 39));
    status = tessel->ReportRightPos(nullptr, 80, &column);
    checkShown("early ReportRightPos", resultWithNumber(status, column),
               resultWithNumber(S_OK, 79));

    // The key goes by reference but comes back as it went.
    for (short key : {short{40}, short{41}, short{45}, short{43}}) {
        // The start value -99 is neither 0 nor one of the keys, so a call that never writes its
        // result shows up in the check.
        short keyAscii = key;
        short allowed = -99;
        status = tessel->AllowPhoneNos(&keyAscii, &allowed);
        // Of the four keys only 43, the plus sign, is refused and gives 0; the two parentheses and
        // the hyphen come back unchanged.
        const short expected = key == 43 ? 0 : key;
        checkShown("early AllowPhoneNos " + std::to_string(key),
                   resultWithNumber(status, allowed) + L", key " + std::to_wstring(keyAscii),
                   resultWithNumber(S_OK, expected) + L", key " + std::to_wstring(key));
    }
    short keyAscii = 46;
    short allowed = -99;
    status = tessel->AllowOnlyNumric(&keyAscii, &allowed);
    checkShown("early AllowOnlyNumric 46",
               resultWithNumber(status, allowed) + L", key " + std::to_wstring(keyAscii),
               resultWithNumber(S_OK, 46) + L", key 46");

    // Error information is kept per thread and outlasts the call that set it. Clearing it first
    // means that whatever is found below was left by the overflow.
    SetErrorInfo(0, nullptr);
    const HRESULT overflow = tessel->ReportRightPos(nullptr, -32768, &column);
    checkResult("early overflow result", overflow, static_cast<HRESULT>(0x800A0006));
    ComPtr<ISupportErrorInfo> support;
    // A client is meant to ask this before it relies on the error information, because the object
    // has to confirm that the failing interface is one that reports errors this way.
    const HRESULT supported = tessel->QueryInterface(IID_ISupportErrorInfo, support.putVoid());
    checkShown("supports error info",
               hex(supported) + L" " +
                   (support ? hex(support->InterfaceSupportsErrorInfo(IID__clsTessel)) : L"none"),
               hex(S_OK) + L" " + hex(S_OK));
    ComPtr<IErrorInfo> info;
    BSTR description = nullptr;
    BSTR source = nullptr;
    GUID guid{};
    // GetErrorInfo returns S_FALSE, which is also a success code, when there is nothing to fetch,
    // so the comparison is with S_OK itself. Fetching also clears the thread's error object, so it
    // can be read just once.
    const bool haveInfo = GetErrorInfo(0, info.put()) == S_OK && info;
    if (haveInfo) {
        info->GetDescription(&description);
        info->GetSource(&source);
        info->GetGUID(&guid);
    }
    // The GUID names the interface that raised the error, so the check covers where the failure
    // came from as well as its text.
    checkShown("early overflow error info",
               haveInfo ? quoted(textOf(description)) + L" from " + quoted(textOf(source)) +
                              L" for " + comkit::guidText(guid)
                        : L"no error info",
               L"\"Overflow\" from \"Tessel.clsTessel\" for " + comkit::guidText(IID__clsTessel));
    SysFreeString(description);
    SysFreeString(source);
}

// Function-table positions as the registered type library records them, each
// one called through DispCallFunc.
void checkFunctionTable(IDispatch* tessel) {
    const comkit::testing::FunctionTable table(LIBID_Tessel, IID__clsTessel);
    if (!table.loaded())
        return;
    comkit::testing::checkInterfaceFlags(table);
    const wchar_t* methods[] = {L"ClearTextBoxes",       L"ClearComboBoxes", L"ClearCheckBoxes",
                                L"ClearMaskedEditBoxes", L"AllowOnlyNumric", L"AllowPhoneNos",
                                L"ConvertToCapital",     L"ConvertToProper", L"NumberToText",
                                L"PrintingBold",         L"PrintingLarge",   L"RemoveEnters",
                                L"ReportCenterPos",      L"ReportRightPos"};
    // "slot 10, id 0x60030000", or "absent".
    auto placeOf = [](FUNCDESC* function) {
        // A function that was not found becomes a readable value, so a missing member fails its
        // check instead of being dereferenced.
        if (function == nullptr)
            return std::wstring(L"absent");
        // The library records the position in bytes, so dividing by the pointer size gives the
        // slot: 56 / 8 in a 64-bit build and 28 / 4 in a 32-bit one are both slot 7, the first
        // after the seven methods of IUnknown and IDispatch.
        return L"slot " + std::to_wstring(function->oVft / static_cast<SHORT>(sizeof(void*))) +
               L", id " + hex(function->memid);
    };
    // Getter and setter share a name and an identifier and differ only in the kind of call, so
    // each lookup has to name the kind. Slot 8 lies between them and is not described in the
    // library.
    FUNCDESC* getter = table.find(L"frm", INVOKE_PROPERTYGET);
    FUNCDESC* setter = table.find(L"frm", INVOKE_PROPERTYPUTREF);
    checkShown("frm getter at slot 7", placeOf(getter), L"slot 7, id 0x40030000");
    checkShown("frm putref setter at slot 9", placeOf(setter), L"slot 9, id 0x40030000");
    checkShown("no frm let in the type library", placeOf(table.find(L"frm", INVOKE_PROPERTYPUT)),
               L"absent");
    // The position in the list decides both expected values: entry 0 is slot 10 with id
    // 0x60030000, and entry 13 is slot 23 with id 0x6003000d. The names must therefore stay in
    // function-table order.
    for (std::size_t i = 0; i < std::size(methods); ++i) {
        const std::wstring slot = std::to_wstring(10 + i);
        checkShown(methods[i] + (L" at slot " + slot), placeOf(table.find(methods[i], INVOKE_FUNC)),
                   L"slot " + slot + L", id " + hex(static_cast<HRESULT>(0x60030000 + i)));
    }

    // Calls at the recorded offsets reach the members they describe.
    auto callAt = [&](FUNCDESC* function, std::vector<VARIANT> arguments) {
        return comkit::testing::FunctionTable::callAt(tessel, function, std::move(arguments));
    };
    BSTR words = nullptr;
    FUNCDESC* numberToText = table.find(L"NumberToText", INVOKE_FUNC);
    // If the function is missing, E_FAIL stands in for the status, so the check below reports a
    // mismatch and nothing is called.
    const SCODE called =
        numberToText ? callAt(numberToText, {variantOf(21), referenceTo(&words)}) : E_FAIL;
    checkShown("DispCallFunc NumberToText", resultWithText(called, textOf(words)),
               resultWithText(S_OK, L"Twenty One "));
    SysFreeString(words);

    short column = 0;
    FUNCDESC* rightPos = table.find(L"ReportRightPos", INVOKE_FUNC);
    // The cast makes the argument a typed null string and not a bare nullptr. With length 0 and
    // width 132 the expected column is 132 - 0 - 1 = 131.
    const SCODE placed = rightPos ? callAt(rightPos, {variantOf(static_cast<BSTR>(nullptr)),
                                                      variantOf(short{132}), referenceTo(&column)})
                                  : E_FAIL;
    checkShown("DispCallFunc ReportRightPos", resultWithNumber(placed, column),
               resultWithNumber(S_OK, 131));

    // Setting and reading back must give the same object, not just a success code. The object
    // under test goes on holding this form after the function ends, until checkClearing sets
    // another.
    const auto form = host::makeForm({}, std::make_shared<host::Log>(), std::make_shared<int>());
    ComPtr<IDispatch> back;
    const SCODE set = setter ? callAt(setter, {variantOf(form.get())}) : E_FAIL;
    const SCODE got = getter ? callAt(getter, {referenceTo(back.put())}) : E_FAIL;
    checkShown("DispCallFunc frm putref then get",
               hex(set) + L" " + hex(got) + L" " + describe(back.get()),
               hex(S_OK) + L" " + hex(S_OK) + L" " + describe(form.get()));
}

// The default for where is evaluated at the call, so a failure is reported at the caller's line
// and not inside this helper. The flag asks for assignment by reference, the only kind of setter
// the type library describes for frm.
void setForm(IDispatch* tessel, IDispatch* form,
             std::source_location where = std::source_location::current()) {
    Arguments arguments;
    arguments.object(form);
    CallResult result;
    call(tessel, L"frm", arguments, result, DISPATCH_PROPERTYPUTREF);
    checkResult({"late frm set by reference", where}, result.status, S_OK);
}

// The set gives every clearing member something to change and something to leave alone. The label
// has a Text property but no interface, so clearing by property name alone would be noticed, and
// the two combo boxes differ in Style. The failing-control check uses entries 0 and 6 by index, so
// the two text boxes must stay first and last.
std::vector<host::ControlSpec> sampleControls() {
    using tessel::ControlKind;
    // The pointer refers into the constant table, which lives as long as the program, so a
    // ControlSpec may keep it. A kind that is not in the table gives null, the same value the
    // label uses.
    auto kind = [](ControlKind wanted) {
        for (const auto& entry : tessel::com::kControlKindInterfaces)
            if (entry.kind == wanted)
                return &entry.interfaceId;
        return static_cast<const GUID*>(nullptr);
    };
    return {
        {L"txtName", kind(ControlKind::TextBox), {{L"Text", L"Ravi"}}, L""},
        {L"lblName", nullptr, {{L"Text", L"Name"}}, L""},
        {L"cboList", kind(ControlKind::ComboBox), {{L"Text", L"Fixed"}, {L"Style", L"2"}}, L""},
        {L"cboEdit", kind(ControlKind::ComboBox), {{L"Text", L"Typed"}, {L"Style", L"0"}}, L""},
        {L"chkPaid", kind(ControlKind::CheckBox), {{L"Value", L"1"}}, L""},
        {L"mskDate",
         kind(ControlKind::MaskedEditBox),
         {{L"Text", L"12:30"}, {L"Mask", L"##:##"}},
         L""},
        {L"txtCity", kind(ControlKind::TextBox), {{L"Text", L"Pune"}}, L""},
    };
}

void checkClearing(IDispatch* tessel) {
    // The writes are listed in the order they must happen. For the masked box the mask is emptied
    // before the text and set again at the end. The check box entry also fixes the type of the
    // value, a 16-bit 0.
    const struct {
        const char* name;
        const wchar_t* member;
        std::vector<std::wstring> writes;
    } cases[] = {
        {"ClearTextBoxes", L"ClearTextBoxes", {L"txtName.Text=", L"txtCity.Text="}},
        {"ClearComboBoxes skips style 2", L"ClearComboBoxes", {L"cboEdit.Text="}},
        {"ClearCheckBoxes", L"ClearCheckBoxes", {L"chkPaid.Value=0:I2"}},
        {"ClearMaskedEditBoxes",
         L"ClearMaskedEditBoxes",
         {L"mskDate.Mask=", L"mskDate.Text=", L"mskDate.Mask=##-##-####"}},
    };
    // Each operation gets a new form, log and counter, because the controls are changed by
    // clearing and leftovers would blur which member wrote what.
    for (const auto& test : cases) {
        auto log = std::make_shared<host::Log>();
        auto enumerations = std::make_shared<int>(0);
        const auto form = host::makeForm(sampleControls(), log, enumerations);
        setForm(tessel, form.get());
        Arguments none;
        CallResult result;
        call(tessel, test.member, none, result);
        std::wstring seen;
        for (const auto& entry : *log)
            seen += entry + L"; ";
        std::wstring wanted;
        for (const auto& entry : test.writes)
            wanted += entry + L"; ";
        // Joining the log into one string compares content, order and number of writes at once, so
        // a write to any other control fails too. The count of 1 requires the controls to be
        // enumerated exactly once per call.
        checkShown(std::string("clearing ") + test.name,
                   comkit::testing::summary(result) + L", " + seen + L"enumerated " +
                       std::to_wstring(*enumerations),
                   hex(S_OK) + L" EMPTY, " + wanted + L"enumerated 1");
    }

    // A form with no controls: nothing to do, an empty result.
    {
        auto log = std::make_shared<host::Log>();
        const auto form = host::makeForm({}, log, std::make_shared<int>());
        setForm(tessel, form.get());
        Arguments none;
        CallResult result;
        call(tessel, L"ClearTextBoxes", none, result);
        checkShown("clearing an empty form",
                   hex(result.status) + L", " + std::to_wstring(log->size()) + L" writes",
                   hex(S_OK) + L", 0 writes");
    }

    // A control that refuses: the earlier one stays cleared, the later one untouched.
    {
        auto log = std::make_shared<host::Log>();
        // The refusing text box is a copy of the first one under another name, placed at index 1.
        // That puts it after txtName and before txtCity, so the walk clears one box, fails on the
        // next and never gets to the last.
        auto controls = sampleControls();
        controls[0].failingProperty = L"";
        controls[6].failingProperty = L"";
        auto refusing = controls[0];
        refusing.name = L"txtLocked";
        refusing.failingProperty = L"Text";
        controls.insert(controls.begin() + 1, refusing);
        const auto form = host::makeForm(controls, log, std::make_shared<int>());
        setForm(tessel, form.get());
        Arguments none;
        CallResult result;
        call(tessel, L"ClearTextBoxes", none, result);
        // The final values are read from the form itself: clearing is not undone on failure, so
        // txtName stays empty while txtCity still holds Pune.
        checkShown("clearing stops at a failing control",
                   comkit::testing::summary(result) + L", txtName " +
                       quoted(host::propertyOf(form.get(), L"txtName", L"Text")) + L", txtCity " +
                       quoted(host::propertyOf(form.get(), L"txtCity", L"Text")),
                   hex(DISP_E_EXCEPTION) +
                       L" scode 0x800A017C [Invalid property value], txtName \"\", txtCity "
                       L"\"Pune\"");
    }

    // frm read back is the object set.
    {
        const auto form =
            host::makeForm({}, std::make_shared<host::Log>(), std::make_shared<int>());
        setForm(tessel, form.get());
        Arguments none;
        CallResult result;
        call(tessel, L"frm", none, result, DISPATCH_PROPERTYGET);
        // The comparison is with the object that was set, so the getter has to return that form
        // and not merely some object.
        checkReturned("late frm read back", result, variantOf(form.get()));
    }

    // An object that is not a form: fails and touches nothing.
    {
        // Setting such an object still succeeds, as setForm checks, because putref_frm stores
        // whatever it is given. The refusal comes only when a clearing member tries to use it as a
        // form.
        const auto other = host::makeNonForm();
        setForm(tessel, other.get());
        Arguments none;
        CallResult result;
        call(tessel, L"ClearCheckBoxes", none, result);
        // Only the status and the error number decide this check; the whole summary is passed
        // along to be shown.
        check("clearing a non-form fails",
              result.status == DISP_E_EXCEPTION &&
                  result.exception.scode == static_cast<SCODE>(0x800A000D),
              hex(DISP_E_EXCEPTION) + L" scode 0x800A000D", comkit::testing::summary(result));
    }
}

void checkUnsetForm() {
    // A new object is needed, because the one used by the other checks has already had a form set.
    ComPtr<_clsTessel> tessel;
    CoCreateInstance(CLSID_clsTessel, nullptr, CLSCTX_INPROC_SERVER, IID__clsTessel,
                     tessel.putVoid());
    // Starting from a value that is not null proves that the getter itself writes the null.
    IDispatch* unset = reinterpret_cast<IDispatch*>(1);
    const HRESULT read = tessel->get_frm(&unset);
    checkShown("frm starts unset", hex(read) + L" " + describe(unset), hex(S_OK) + L" null");
    // The members are called through the function table, so the error number arrives as the
    // HRESULT itself. Through Invoke the same kind of failure would be DISP_E_EXCEPTION with the
    // number in the exception data.
    const struct {
        const char* name;
        HRESULT (STDMETHODCALLTYPE _clsTessel::*member)(VARIANT*);
    } operations[] = {
        {"ClearTextBoxes", &_clsTessel::ClearTextBoxes},
        {"ClearComboBoxes", &_clsTessel::ClearComboBoxes},
        {"ClearCheckBoxes", &_clsTessel::ClearCheckBoxes},
        {"ClearMaskedEditBoxes", &_clsTessel::ClearMaskedEditBoxes},
    };
    for (const auto& operation : operations) {
        VARIANT result;
        VariantInit(&result);
        const HRESULT status = (tessel.get()->*operation.member)(&result);
        checkResult(std::string("unset frm ") + operation.name, status,
                    static_cast<HRESULT>(0x800A005B));
    }
    // Setting a form and then nothing releases the old one.
    const auto form = host::makeForm({}, std::make_shared<host::Log>(), std::make_shared<int>());
    tessel->putref_frm(form.get());
    tessel->putref_frm(nullptr);
    // Ours is the only reference left.
    const ULONG held = form->AddRef();
    form->Release();
    checkNumber("putref releases the previous form", held, 2);
}

// Times the same 200000 conversions twice, first through Invoke and then directly on the core
// function. The largest input is 199999 * 4999 = 999795001, which fits an int and stays below the
// nine-digit maximum used in the text checks. The identifier is looked up once before the clock
// starts, so the lookup is not part of the measured cost.
int benchmark(IDispatch* tessel) {
    constexpr int kCalls = 200000;
    DISPID id = idOf(tessel, L"NumberToText");
    auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) {
        VARIANT argument = variantOf(i * 4999);
        // One positional argument and no named ones. The argument holds a plain integer and so
        // needs no clearing.
        DISPPARAMS params{&argument, nullptr, 1, 0};
        VARIANT result;
        VariantInit(&result);
        tessel->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                       nullptr, nullptr);
        // Each call returns a newly allocated string, so it has to be freed inside the loop; that
        // cost counts towards the COM figure.
        VariantClear(&result);
    }
    const double comSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    started = std::chrono::steady_clock::now();
    // The lengths are added up and printed so that the results are used and the compiler cannot
    // drop the loop.
    std::size_t total = 0;
    for (int i = 0; i < kCalls; ++i)
        total += tessel::NumberToText(i * 4999).size();
    const double coreSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("NumberToText late-bound through IDispatch: %.0f calls/s\n", kCalls / comSeconds);
    std::printf("NumberToText direct on the core:           %.0f calls/s (%zu characters)\n",
                kCalls / coreSeconds, total);
    // Both loops make the same number of calls, so the ratio of total times is also the ratio per
    // call: 0.4 s against 0.1 s prints 4.0x.
    std::printf("cost of the COM layer: %.1fx\n", comSeconds / coreSeconds);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // A single-threaded apartment matches the threading model the class is registered with, so the
    // object is created in this thread and called directly, without a proxy whose cost would
    // distort the benchmark.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CLSID classId{};
    HRESULT status = CLSIDFromProgID(L"Tessel.clsTessel", &classId);
    checkShown("ProgID names the class", hex(status) + L" " + comkit::guidText(classId),
               hex(S_OK) + L" " + comkit::guidText(CLSID_clsTessel));
    ComPtr<IDispatch> tessel;
    status =
        CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, tessel.putVoid());
    checkResult("CoCreateInstance by ProgID", status, S_OK);
    // Everything below calls through this pointer, so a failed creation ends the run here with the
    // failure already recorded.
    if (status != S_OK)
        return comkit::testing::finish("tessel_com_client");
    if (argc > 1 && std::wstring(argv[1]) == L"bench") {
        const int result = benchmark(tessel.get());
        // The pointer is released by hand, since its destructor would run only after
        // CoUninitialize, when the server may already have been unloaded.
        tessel.reset();
        CoUninitialize();
        return result;
    }

    checkDispatchIds(tessel.get());
    checkLateBoundText(tessel.get());
    checkLateBoundIntegers(tessel.get());
    {
        // The inner scope releases this second reference before the unload checks; kept until the
        // end of wmain, it would hold the server in memory.
        ComPtr<_clsTessel> early;
        tessel->QueryInterface(IID__clsTessel, early.putVoid());
        check("dual interface answers", static_cast<bool>(early), L"_clsTessel", L"none");
        if (early)
            checkEarlyBound(early.get());
    }
    comkit::testing::checkServerFile(L"Tessel.dll", L"Tessel");
    checkFunctionTable(tessel.get());
    checkClearing(tessel.get());
    // The unload checks below need every object of the server gone.
    tessel.reset();
    // This creates an object of its own and releases it on return, so it can run after the reset
    // without leaving anything behind for the unload check.
    checkUnsetForm();
    comkit::testing::checkUnload(
        L"Tessel.dll", CLSID_clsTessel, IID__clsTessel, [](IUnknown* object) {
            // The cast is valid because the object is requested as IID__clsTessel in the same
            // call. A null string at width 10 gives column 9, so S_OK shows that the object really
            // works.
            short column = 0;
            return static_cast<_clsTessel*>(object)->ReportRightPos(nullptr, 10, &column) == S_OK;
        });
    CoUninitialize();
    return comkit::testing::finish("tessel_com_client");
}
