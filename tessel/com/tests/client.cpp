// Automation client for Tessel.dll: creates clsTessel by ProgID and checks it
// late-bound, early-bound and through the registered type library's offsets.
// `client bench` prints the cost of the COM layer instead.
#include <initguid.h>

#include "client_checks.h"
#include "control_kinds.h"
#include "host_form.h"
#include "number_to_text.h"
#include "tessel.h"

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
using comkit::testing::Arguments;
using comkit::testing::call;
using comkit::testing::CallResult;
using comkit::testing::check;
using comkit::testing::hex;
using comkit::testing::idOf;
using comkit::testing::textOf;

// Dispatch identifiers every client compiled against the library relies on.
void checkDispatchIds(IDispatch* tessel) {
    // The methods count up from 0x60030000 without a gap, and checkFunctionTable relies on the
    // same sequence. Inserting or reordering a member would shift the numbers after it.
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
    // Each row fills its own arguments and names the exact text expected, trailing blank and
    // spelling included. The bold text is split into several literals because E and F are
    // hexadecimal digits: written in one piece, the escape \x1b would swallow the letter after it.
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
    for (const auto& test : cases) {
        Arguments arguments;
        test.arguments(arguments);
        CallResult result;
        call(tessel, test.member, arguments, result);
        // The status and the text received are passed along, so that a failed check shows what
        // came back.
        check(std::string("late ") + test.name,
              result.status == S_OK && result.text() == test.expected,
              hex(result.status) + L" [" + result.text() + L"]");
    }
}

// Integer results and the overflow errors, late-bound.
void checkLateBoundIntegers(IDispatch* tessel) {
    const std::wstring ten(10, L'x');
    // The right position is width less length less 1: 80 and 10 give 69, and a text of 100 gives
    // -21. The centre rows also fix the rounding: (79 - 10) / 2 - 1 is 33.5 and must give 34,
    // while (80 - 13) / 2 - 1 is 32.5 and must give 32, so both halves go to the even column.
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
        // The type is tested as well as the value: a late-bound caller must get a 16-bit integer,
        // not a wider one holding the same number.
        check(std::string("late ") + test.name,
              result.status == S_OK && result.value.vt == VT_I2 &&
                  result.value.iVal == test.expected,
              hex(result.status) + L" vt " + std::to_wstring(result.value.vt) + L" " +
                  std::to_wstring(result.value.iVal));
    }

    // Each row goes just past a 16-bit limit or well beyond it. With an empty text, -32768 - 0 - 1
    // is -32769, one below the smallest short. The last row has only 32,767 characters, which is
    // within the length limit, but its line break takes up the final two and must still overflow.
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
    for (const auto& test : overflows) {
        Arguments arguments;
        test.arguments(arguments);
        CallResult result;
        call(tessel, test.member, arguments, result);
        // Late binding reports a failure in two layers: Invoke returns DISP_E_EXCEPTION, and the
        // exception record holds the real code. 0x800A0006 is the control facility with error
        // number 6.
        check(std::string("late overflow ") + test.name,
              result.status == DISP_E_EXCEPTION &&
                  result.exception.scode == static_cast<SCODE>(0x800A0006) &&
                  result.description() == L"Overflow" && result.source() == L"Tessel.clsTessel",
              hex(result.status) + L" " + hex(result.exception.scode) + L" " +
                  result.description() + L" " + result.source());
    }
}

// The same members through the function table, and the error info behind a failure.
void checkEarlyBound(_clsTessel* tessel) {
    BSTR text = nullptr;
    // 1005 has no hundreds or tens, and no word may appear for them.
    check("early NumberToText",
          tessel->NumberToText(1005, &text) == S_OK && textOf(text) == L"One Thousand Five ");
    SysFreeString(text);

    BSTR argument = SysAllocString(L"abc Def");
    // Reset before each call, so that a call that fails without writing leaves null, which
    // SysFreeString accepts, and not the string already freed.
    text = nullptr;
    check("early ConvertToCapital",
          tessel->ConvertToCapital(&argument, &text) == S_OK && textOf(text) == L"ABC DEF");
    // The argument is passed by address, so the member could replace it; the caller's string must
    // come back unchanged.
    check("early ConvertToCapital leaves its argument", textOf(argument) == L"abc Def");
    SysFreeString(text);
    text = nullptr;
    check("early ConvertToProper",
          tessel->ConvertToProper(&argument, &text) == S_OK && textOf(text) == L"Abc Def");
    SysFreeString(text);
    SysFreeString(argument);
    // A null BSTR stands for the empty string. The address passed is valid, only the string in it
    // is null, so the call has to succeed.
    argument = nullptr;
    text = nullptr;
    check("early ConvertToProper null string",
          tessel->ConvertToProper(&argument, &text) == S_OK && SysStringLen(text) == 0);
    SysFreeString(text);

    BSTR total = SysAllocString(L"Total");
    text = nullptr;
    check("early PrintingBold", tessel->PrintingBold(total, &text) == S_OK && textOf(text) ==
                                                                                  L"\x1b"
                                                                                  L"ETotal\x1b"
                                                                                  L"F");
    SysFreeString(text);
    text = nullptr;
    // One literal is enough here, since T is not a hexadecimal digit and ends the escape by
    // itself.
    check("early PrintingLarge",
          tessel->PrintingLarge(total, &text) == S_OK && textOf(text) == L"\x0eTotal");
    SysFreeString(text);
    SysFreeString(total);

    // Only the CR LF pair turns into two blanks; the lone LF between A and B has to survive.
    BSTR lines = SysAllocString(L"A\nB\r\n");
    text = nullptr;
    check("early RemoveEnters bare LF stays",
          tessel->RemoveEnters(lines, &text) == S_OK && textOf(text) == L"A\nB  ");
    SysFreeString(text);
    SysFreeString(lines);

    short column = 0;
    // A null text has length 0, so the centre is 80 / 2 - 1 = 39 and the right position 80 - 0 - 1
    // = 79.
    check("early ReportCenterPos null string",
          tessel->ReportCenterPos(nullptr, 80, &column) == S_OK && column == 39);
    check("early ReportRightPos",
          tessel->ReportRightPos(nullptr, 80, &column) == S_OK && column == 79);

    // In ASCII these are the two parentheses, the hyphen and the plus sign; only the plus, 43, is
    // refused and gives 0.
    for (short key : {short{40}, short{41}, short{45}, short{43}}) {
        short keyAscii = key;
        // No expected answer equals -99, so a member that returned S_OK without writing its result
        // would be noticed.
        short allowed = -99;
        const HRESULT status = tessel->AllowPhoneNos(&keyAscii, &allowed);
        const short expected = key == 43 ? 0 : key;
        check("early AllowPhoneNos " + std::to_string(key),
              status == S_OK && allowed == expected && keyAscii == key);
    }
    short keyAscii = 46;
    short allowed = -99;
    check("early AllowOnlyNumric 46",
          tessel->AllowOnlyNumric(&keyAscii, &allowed) == S_OK && allowed == 46 && keyAscii == 46);

    // Empties the thread's error object first, so that whatever is found further down was put
    // there by the failing call.
    SetErrorInfo(0, nullptr);
    // -32769 does not fit a short. Through the function table the error code is the return value
    // itself, without the DISP_E_EXCEPTION layer of Invoke.
    const HRESULT overflow = tessel->ReportRightPos(nullptr, -32768, &column);
    check("early overflow result", overflow == static_cast<HRESULT>(0x800A0006), hex(overflow));
    ComPtr<ISupportErrorInfo> support;
    check("supports error info",
          SUCCEEDED(tessel->QueryInterface(IID_ISupportErrorInfo, support.putVoid())) &&
              support->InterfaceSupportsErrorInfo(IID__clsTessel) == S_OK);
    ComPtr<IErrorInfo> info;
    BSTR description = nullptr;
    BSTR source = nullptr;
    GUID guid{};
    // GetErrorInfo answers S_FALSE when no error object is set, which is a success code, so the
    // comparison has to be with S_OK exactly.
    const bool haveInfo = GetErrorInfo(0, info.put()) == S_OK && info;
    if (haveInfo) {
        info->GetDescription(&description);
        info->GetSource(&source);
        info->GetGUID(&guid);
    }
    check("early overflow error info", haveInfo && textOf(description) == L"Overflow" &&
                                           textOf(source) == L"Tessel.clsTessel" &&
                                           guid == IID__clsTessel);
    // Both are still null when there was no error object, and freeing null does nothing.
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
    // The type library records byte offsets, so a slot number is multiplied by the pointer size:
    // slot 7 is offset 56 in a 64-bit process. IUnknown and IDispatch take slots 0 to 6, which
    // makes 7 the first one of the interface itself.
    const SHORT slot = sizeof(void*);
    FUNCDESC* getter = table.find(L"frm", INVOKE_PROPERTYGET);
    FUNCDESC* setter = table.find(L"frm", INVOKE_PROPERTYPUTREF);
    check("frm getter at slot 7", getter && getter->oVft == 7 * slot);
    check("frm putref setter at slot 9", setter && setter->oVft == 9 * slot);
    // Slot 8 exists in the table but has to stay out of the library, so no client can be led to
    // it.
    check("no frm let in the type library", table.find(L"frm", INVOKE_PROPERTYPUT) == nullptr);
    // The order of the names is the test: entry i must sit at slot 10 + i with identifier
    // 0x60030000 + i. NumberToText is entry 8, hence slot 18 and 0x60030008.
    for (std::size_t i = 0; i < std::size(methods); ++i) {
        FUNCDESC* method = table.find(methods[i], INVOKE_FUNC);
        char name[80];
        std::snprintf(name, sizeof name, "%ls at slot %zu", methods[i], 10 + i);
        check(name, method && method->oVft == static_cast<SHORT>((10 + i) * slot) &&
                        method->memid == static_cast<MEMBERID>(0x60030000 + i));
    }

    // Calls at the recorded offsets reach the members they describe.
    auto callAt = [&](FUNCDESC* function, std::vector<VARIANT> arguments) {
        return comkit::testing::FunctionTable::callAt(tessel, function, std::move(arguments));
    };
    BSTR words = nullptr;
    VARIANT number;
    number.vt = VT_I4;
    number.lVal = 21;
    VARIANT out;
    // At this level the return value is an ordinary last parameter, so it is passed as the address
    // of a BSTR.
    out.vt = VT_BYREF | VT_BSTR;
    out.pbstrVal = &words;
    FUNCDESC* numberToText = table.find(L"NumberToText", INVOKE_FUNC);
    // A missing description counts as E_FAIL, so the check below fails instead of calling through
    // a null pointer.
    const SCODE called = numberToText ? callAt(numberToText, {number, out}) : E_FAIL;
    check("DispCallFunc NumberToText", called == S_OK && textOf(words) == L"Twenty One ");
    SysFreeString(words);

    short column = 0;
    VARIANT text;
    text.vt = VT_BSTR;
    // An empty text again, so the column expected is 132 - 0 - 1 = 131.
    text.bstrVal = nullptr;
    VARIANT width;
    width.vt = VT_I2;
    width.iVal = 132;
    VARIANT columnOut;
    columnOut.vt = VT_BYREF | VT_I2;
    columnOut.piVal = &column;
    FUNCDESC* rightPos = table.find(L"ReportRightPos", INVOKE_FUNC);
    check("DispCallFunc ReportRightPos",
          rightPos && callAt(rightPos, {text, width, columnOut}) == S_OK && column == 131);

    const auto form = host::makeForm({}, std::make_shared<host::Log>(), std::make_shared<int>());
    VARIANT formArgument;
    formArgument.vt = VT_DISPATCH;
    // Borrowed without a reference of its own: form outlives the call, and this variant is never
    // cleared.
    formArgument.pdispVal = form.get();
    ComPtr<IDispatch> back;
    VARIANT backOut;
    backOut.vt = VT_BYREF | VT_DISPATCH;
    // The getter hands over a reference, which back takes and releases at the end.
    backOut.ppdispVal = back.put();
    // The two calls are separate statements because the setter has to run before the getter.
    const bool set = setter && callAt(setter, {formArgument}) == S_OK;
    const bool got = getter && callAt(getter, {backOut}) == S_OK;
    check("DispCallFunc frm putref then get", set && got && back.get() == form.get());
}

// Sets frm through Invoke the way a late-bound client does. The member is looked up by name, and
// the call must ask for PROPERTYPUTREF, since the interface offers no plain assignment of frm.
void setForm(IDispatch* tessel, IDispatch* form) {
    Arguments arguments;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = form;
    // A VARIANT that holds an object owns one reference by convention, so one is added for it; a
    // null form has none to count.
    if (form)
        form->AddRef();
    arguments.values.push_back(v);
    // Invoke expects its arguments last to first. With a single value this changes nothing, and
    // the copies share the reference held in arguments.
    std::vector<VARIANT> reversed(arguments.values.rbegin(), arguments.values.rend());
    DISPID named = DISPID_PROPERTYPUT;
    // The new value of a property travels as a named argument with the identifier
    // DISPID_PROPERTYPUT, hence one argument in total and one of them named.
    DISPPARAMS params{reversed.data(), &named, 1, 1};
    EXCEPINFO exception{};
    UINT argumentError = 0;
    VARIANT result;
    VariantInit(&result);
    const HRESULT status =
        tessel->Invoke(idOf(tessel, L"frm"), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUTREF,
                       &params, &result, &exception, &argumentError);
    check("late frm set by reference", status == S_OK, hex(status));
}

// One form that exercises every branch of the clearing: a label that answers no kind, two combo
// boxes that differ in style, a check box, a masked box and two text boxes. checkClearing depends
// on the order, with txtName first and txtCity last at index 6.
std::vector<host::ControlSpec> sampleControls() {
    using tessel::ControlKind;
    auto kind = [](ControlKind wanted) {
        // The loop variable must be a reference: the address returned then points into the table,
        // which lasts for the whole program, and not into a copy.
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
    // Each row lists the writes expected, in order and with nothing extra. For the masked box the
    // order matters: the old mask is emptied, then the text, and only then is the date mask set,
    // which replaces the ##:## it started with.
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
    for (const auto& test : cases) {
        // Every case gets a new form, log and counter, so that earlier writes cannot make a later
        // case pass.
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
        // Besides the writes, the result has to be an empty variant, and the form's controls may
        // be enumerated only once.
        check(std::string("clearing ") + test.name,
              result.status == S_OK && result.value.vt == VT_EMPTY && *log == test.writes &&
                  *enumerations == 1,
              hex(result.status) + L" " + seen);
    }

    // A form with no controls: nothing to do, an empty result.
    {
        auto log = std::make_shared<host::Log>();
        const auto form = host::makeForm({}, log, std::make_shared<int>());
        setForm(tessel, form.get());
        Arguments none;
        CallResult result;
        call(tessel, L"ClearTextBoxes", none, result);
        check("clearing an empty form", result.status == S_OK && log->empty());
    }

    // A control that refuses: the earlier one stays cleared, the later one untouched.
    {
        auto log = std::make_shared<host::Log>();
        auto controls = sampleControls();
        controls[0].failingProperty = L"";
        controls[6].failingProperty = L"";
        // A copy of the first text box that refuses its Text property goes in at index 1, so the
        // run meets txtName, then txtLocked, and would reach txtCity last.
        auto refusing = controls[0];
        refusing.name = L"txtLocked";
        refusing.failingProperty = L"Text";
        controls.insert(controls.begin() + 1, refusing);
        const auto form = host::makeForm(controls, log, std::make_shared<int>());
        setForm(tessel, form.get());
        Arguments none;
        CallResult result;
        call(tessel, L"ClearTextBoxes", none, result);
        // The host's own error must come through unchanged: 0x17C is 380, which rethrow takes out
        // of the control's result. An empty txtName and an unchanged Pune prove that work stopped
        // exactly at the refusing box.
        check("clearing stops at a failing control",
              result.status == DISP_E_EXCEPTION &&
                  result.exception.scode == static_cast<SCODE>(0x800A017C) &&
                  result.description() == L"Invalid property value" &&
                  host::propertyOf(form.get(), L"txtName", L"Text").empty() &&
                  host::propertyOf(form.get(), L"txtCity", L"Text") == L"Pune",
              hex(result.exception.scode) + L" " + result.description());
    }

    // frm read back is the object set.
    {
        const auto form =
            host::makeForm({}, std::make_shared<host::Log>(), std::make_shared<int>());
        setForm(tessel, form.get());
        Arguments none;
        CallResult result;
        call(tessel, L"frm", none, result, DISPATCH_PROPERTYGET);
        check("late frm read back", result.status == S_OK && result.value.vt == VT_DISPATCH &&
                                        result.value.pdispVal == form.get());
    }

    // An object that is not a form: fails and touches nothing.
    {
        const auto other = host::makeNonForm();
        setForm(tessel, other.get());
        Arguments none;
        CallResult result;
        call(tessel, L"ClearCheckBoxes", none, result);
        // 0x800A000D is error 13, the type mismatch that ComForm::controls raises when the object
        // does not answer the form interface.
        check("clearing a non-form fails",
              result.status == DISP_E_EXCEPTION &&
                  result.exception.scode == static_cast<SCODE>(0x800A000D),
              hex(result.exception.scode));
    }
}

// Creates an object of its own, because the one shared by the other checks has already been given
// forms.
void checkUnsetForm() {
    ComPtr<_clsTessel> tessel;
    CoCreateInstance(CLSID_clsTessel, nullptr, CLSCTX_INPROC_SERVER, IID__clsTessel,
                     tessel.putVoid());
    // Starts from a non-null value that is never dereferenced, so the check passes only if get_frm
    // really writes null.
    IDispatch* unset = reinterpret_cast<IDispatch*>(1);
    check("frm starts unset", tessel->get_frm(&unset) == S_OK && unset == nullptr);
    const struct {
        const char* name;
        HRESULT (STDMETHODCALLTYPE _clsTessel::*member)(VARIANT*);
    } operations[] = {
        {"ClearTextBoxes", &_clsTessel::ClearTextBoxes},
        {"ClearComboBoxes", &_clsTessel::ClearComboBoxes},
        {"ClearCheckBoxes", &_clsTessel::ClearCheckBoxes},
        {"ClearMaskedEditBoxes", &_clsTessel::ClearMaskedEditBoxes},
    };
    // Called through the function table, so the error arrives as the plain result: 0x800A005B is
    // the control facility with number 91.
    for (const auto& operation : operations) {
        VARIANT result;
        VariantInit(&result);
        const HRESULT status = (tessel.get()->*operation.member)(&result);
        check(std::string("unset frm ") + operation.name,
              status == static_cast<HRESULT>(0x800A005B), hex(status));
    }
    // Setting a form and then nothing releases the old one.
    const auto form = host::makeForm({}, std::make_shared<host::Log>(), std::make_shared<int>());
    tessel->putref_frm(form.get());
    tessel->putref_frm(nullptr);
    // Ours is the only reference left.
    check("putref releases the previous form", form->AddRef() == 2 && form->Release() == 1);
}

// Times the same conversions twice, once through Invoke and once straight on the core, and prints
// the ratio. The numbers reach 199,999 * 4999 = 999,795,001, which still fits 32 bits.
int benchmark(IDispatch* tessel) {
    constexpr int kCalls = 200000;
    // Looked up once outside the timed loop, so only Invoke is measured and not the search by
    // name.
    DISPID id = idOf(tessel, L"NumberToText");
    auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) {
        VARIANT argument;
        argument.vt = VT_I4;
        argument.lVal = i * 4999;
        DISPPARAMS params{&argument, nullptr, 1, 0};
        VARIANT result;
        VariantInit(&result);
        tessel->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                       nullptr, nullptr);
        // Frees the string returned by each call; a late-bound client has to do this too, so it
        // belongs in the measured time.
        VariantClear(&result);
    }
    const double comSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    started = std::chrono::steady_clock::now();
    // Printing the sum of the lengths uses every result, so the direct calls cannot be optimised
    // away.
    std::size_t total = 0;
    for (int i = 0; i < kCalls; ++i)
        total += tessel::NumberToText(i * 4999).size();
    const double coreSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("NumberToText late-bound through IDispatch: %.0f calls/s\n", kCalls / comSeconds);
    std::printf("NumberToText direct on the core:           %.0f calls/s (%zu characters)\n",
                kCalls / coreSeconds, total);
    std::printf("cost of the COM layer: %.1fx\n", comSeconds / coreSeconds);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // The class is registered for the apartment model, so this thread can hold the object directly
    // and its calls need no proxy.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CLSID classId{};
    HRESULT status = CLSIDFromProgID(L"Tessel.clsTessel", &classId);
    check("ProgID names the class", status == S_OK && classId == CLSID_clsTessel, hex(status));
    ComPtr<IDispatch> tessel;
    status =
        CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, tessel.putVoid());
    check("CoCreateInstance by ProgID", status == S_OK, hex(status));
    // Without an object no other check can run, so the result is reported at once.
    if (status != S_OK)
        return comkit::testing::finish("tessel_com_client");
    if (argc > 1 && std::wstring(argv[1]) == L"bench") {
        const int result = benchmark(tessel.get());
        // The object must be released while COM is still initialised, so this comes before
        // CoUninitialize.
        tessel.reset();
        CoUninitialize();
        return result;
    }

    checkDispatchIds(tessel.get());
    checkLateBoundText(tessel.get());
    checkLateBoundIntegers(tessel.get());
    {
        // The inner block releases the early-bound reference before the unload checks, which need
        // the server to have no live objects.
        ComPtr<_clsTessel> early;
        tessel->QueryInterface(IID__clsTessel, early.putVoid());
        check("dual interface answers", static_cast<bool>(early));
        if (early)
            checkEarlyBound(early.get());
    }
    comkit::testing::checkServerFile(L"Tessel.dll", L"Tessel");
    checkFunctionTable(tessel.get());
    checkClearing(tessel.get());
    // The unload checks below need every object of the server gone.
    tessel.reset();
    // Its objects are local to the function and are gone when it returns, so it may run this late.
    checkUnsetForm();
    comkit::testing::checkUnload(
        L"Tessel.dll", CLSID_clsTessel, IID__clsTessel, [](IUnknown* object) {
            // Shows that the object it is given really works: with a null text and width 10 the
            // call has to succeed, whatever the column.
            short column = 0;
            return static_cast<_clsTessel*>(object)->ReportRightPos(nullptr, 10, &column) == S_OK;
        });
    CoUninitialize();
    return comkit::testing::finish("tessel_com_client");
}
