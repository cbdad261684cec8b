#include "quarto_checks.h"

#include "ado_data_access.h"
#include "cls_database.h"
#include "driver_table.h"
#include "message_box_notifier.h"
#include "odbc_installer.h"

#include <oleauto.h>

namespace quarto::testing {
namespace {

// Environment variable that carries the path of the record file.
constexpr wchar_t kRecordVariable[] = L"QUARTO_SETUP_RECORD";
constexpr wchar_t kOdbcInstKey[] = L"Software\\ODBC\\ODBCINST.INI\\";

// GetTempPathW ends the folder with a backslash, so the file name follows directly. checkCreateDsn
// publishes this same path in the environment, so writer and reader agree on it.
std::wstring recordPath() {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"quarto-setup-record.bin";
}

// What the setup library received since the last call, or "" when it was not called.
std::wstring takeRecord() {
    const std::wstring path = recordPath();
    std::wstring record;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        const DWORD size = GetFileSize(file, nullptr);
        // The file size is in bytes and the string length in wide characters: 200 bytes make 100
        // characters. Going by size keeps the NULs inside the attribute list, where reading up to
        // a terminator would stop at the first entry.
        record.resize(size / sizeof(wchar_t));
        DWORD read = 0;
        ReadFile(file, record.data(), size, &read, nullptr);
        CloseHandle(file);
    }
    // Removing the file is what makes the next call return "" unless a new record has been
    // written.
    DeleteFileW(path.c_str());
    return record;
}

// Makes driver `number` of the table known to the prefix's installer, with our
// recording setup library, which lies next to this program.
void registerDriver(int number) {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring setup(program);
    // Keeps the path up to and including the last backslash, so C:\\tests\\client.exe leads to
    // C:\\tests\\quarto_record_setup.dll.
    setup = setup.substr(0, setup.find_last_of(L'\\') + 1) + L"quarto_record_setup.dll";
    // The name is copied unit by unit into a wide string, which works because wchar_t is 16 bits
    // on Windows.
    const std::u16string_view name = DriverName(number);
    const std::wstring key = kOdbcInstKey + std::wstring(name.begin(), name.end());
    HKEY driver = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &driver,
                    nullptr);
    // Both values name the same library. REG_SZ data is measured in bytes and includes the
    // terminator, hence the added 1 and the multiplication.
    for (const wchar_t* value : {L"Setup", L"Driver"})
        RegSetValueExW(driver, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(setup.c_str()),
                       static_cast<DWORD>((setup.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(driver);
}

struct Request {
    short driver;
    std::vector<std::wstring> texts; // strDSN, file, folder, then the optional ones given
};

// The driver number goes second, between strDSN and the file, so it is not part of texts. Three
// texts make a call with four arguments, and five make the full six; texts must not be empty.
void createDsn(IDispatch* database, const Request& request, CallResult& result) {
    Arguments arguments;
    arguments.text(request.texts[0]).i2(request.driver);
    for (std::size_t i = 1; i < request.texts.size(); ++i)
        arguments.text(request.texts[i]);
    call(database, L"CreateDSN", arguments, result);
}

std::wstring expectedRecord(int driver, const std::wstring& list) {
    const std::u16string_view name = DriverName(driver);
    return L"|window=0|request=1|driver=" + std::wstring(name.begin(), name.end()) + L"|" + list;
}

// A record as the checks print it; "" for none.
std::wstring shownRecord(const std::wstring& record) {
    return record.empty() ? L"" : quoted(record);
}

// The record after its entry point's name, which is the installer's choice.
std::wstring withoutEntry(const std::wstring& record) {
    // The bar itself stays, since expectedRecord starts with one. A record without a bar, such as
    // the empty one, comes back whole and so fails the comparison.
    const auto bar = record.find(L'|');
    return bar == std::wstring::npos ? record : record.substr(bar);
}

void checkUnknownDrivers(IDispatch* database, MessageCapture& capture) {
    for (short driver : {short{3}, short{17}, short{-1}}) {
        CallResult result;
        createDsn(database, {driver, {L"Books", L"books.mdb", L"C:\\Data\\"}}, result);
        checkReturned("CreateDSN, driver " + std::to_string(driver) +
                          " unknown to the installer: 0",
                      result, variantOf(0));
        checkShown("CreateDSN, driver " + std::to_string(driver) + " unknown: nothing shown",
                   takeMessages(capture) + shownRecord(takeRecord()), L"");
    }
}

void checkInstalledDrivers(IDispatch* database, MessageCapture& capture) {
    const std::wstring nul(1, L'\0');
    const std::wstring end = nul + nul;
    const struct {
        const char* name;
        Request request;
        std::wstring list;
    } rows[] = {
        {"all six",
         {0, {L"Books", L"books.mdb", L"C:\\Data\\", L"ann", L"pw"}},
         L"DESCRIPTION=Books" + nul + L"DSN=Books" + nul + L"UID= ann" + nul + L"PWD= pw" + nul +
             L"DBQ=C:\\Data\\books.mdb" + end},
        {"user and password omitted",
         {0, {L"Books", L"books.mdb", L"C:\\Data\\"}},
         L"DESCRIPTION=Books" + nul + L"DSN=Books" + nul + L"UID= " + nul + L"PWD= " + nul +
             L"DBQ=C:\\Data\\books.mdb" + end},
        {"password omitted",
         {0, {L"Books", L"books.mdb", L"C:\\Data\\", L"ann"}},
         L"DESCRIPTION=Books" + nul + L"DSN=Books" + nul + L"UID= ann" + nul + L"PWD= " + nul +
             L"DBQ=C:\\Data\\books.mdb" + end},
        {"German driver name, folder without separator",
         {9, {L"Books", L"books.mdb", L"C:\\Data", L"", L""}},
         L"DESCRIPTION=Books" + nul + L"DSN=Books" + nul + L"UID= " + nul + L"PWD= " + nul +
             L"DBQ=C:\\Databooks.mdb" + end},
        {"values go unchanged, ANSI code page",
         {0, {L" B\u00fccher;x ", L"b.mdb", L"C:\\", L"a=b", L" pw "}},
         L"DESCRIPTION= B\u00fccher;x " + nul + L"DSN= B\u00fccher;x " + nul + L"UID= a=b" + nul +
             L"PWD=  pw " + nul + L"DBQ=C:\\b.mdb" + end},
    };
    for (const auto& row : rows) {
        CallResult result;
        createDsn(database, row.request, result);
        const std::wstring record = withoutEntry(takeRecord());
        check(std::string("CreateDSN, ") + row.name + ": the installer's non-zero result",
              result.status == S_OK && result.value.vt == VT_I4 && result.value.lVal != 0,
              hex(S_OK) + L" I4 other than 0", comkit::testing::summary(result));
        checkText(std::string("CreateDSN, ") + row.name + ": the setup library receives the list",
                  record, expectedRecord(row.request.driver, row.list));
        checkShown(std::string("CreateDSN, ") + row.name + ": nothing shown", takeMessages(capture),
                   L"");
    }

    // Optional texts left out in the middle of the list count as empty.
    Arguments arguments;
    arguments.text(L"Books").i2(0).text(L"b.mdb").text(L"C:\\").omitted().text(L"pw");
    CallResult result;
    call(database, L"CreateDSN", arguments, result);
    checkShown("CreateDSN, user name passed as missing: empty",
               hex(result.status) + L" " + withoutEntry(takeRecord()),
               hex(S_OK) + L" " +
                   expectedRecord(0, L"DESCRIPTION=Books" + nul + L"DSN=Books" + nul + L"UID= " +
                                         nul + L"PWD= pw" + nul + L"DBQ=C:\\b.mdb" + end));

    // Early-bound, with the optional texts as null pointers.
    comkit::ComPtr<_clsDatabase> early;
    database->QueryInterface(IID__clsDatabase, early.putVoid());
    BSTR dsn = SysAllocString(L"Books");
    BSTR file = SysAllocString(L"b.mdb");
    BSTR folder = SysAllocString(L"C:\\");
    short driver = 0;
    LONG value = 0;
    const HRESULT status =
        early->CreateDSN(&dsn, &driver, &file, &folder, nullptr, nullptr, &value);
    const std::wstring record = withoutEntry(takeRecord());
    const std::wstring wanted =
        expectedRecord(0, L"DESCRIPTION=Books" + nul + L"DSN=Books" + nul + L"UID= " + nul +
                              L"PWD= " + nul + L"DBQ=C:\\b.mdb" + end);
    check("early CreateDSN, optional texts absent",
          status == S_OK && value != 0 && record == wanted,
          hex(S_OK) + L" other than 0 " + quoted(wanted),
          hex(status) + L" " + std::to_wstring(value) + L" " + quoted(record));
    checkShown("early CreateDSN writes to none of its parameters",
               quoted(textOf(dsn)) + L" " + quoted(textOf(file)) + L" " + quoted(textOf(folder)) +
                   L" " + std::to_wstring(driver),
               quoted(L"Books") + L" " + quoted(L"b.mdb") + L" " + quoted(L"C:\\") + L" 0");
    SysFreeString(dsn);
    SysFreeString(file);
    SysFreeString(folder);
}

// A NUL would split a value into attributes of its own: refused with the
// message, 0, and the installer is not called.
void checkNulRefused(IDispatch* database, MessageCapture& capture) {
    CallResult result;
    createDsn(database,
              {0, {L"Books", L"books.mdb", L"C:\\Data\\", L"ann", std::wstring(L"pw\0DSN=x", 8)}},
              result);
    checkReturned("CreateDSN, NUL in strPWD: 0", result, variantOf(0));
    checkShown("CreateDSN, NUL in strPWD: the message", takeMessages(capture),
               plainMessage(L"Connecting... 5 Invalid procedure call or argument: strPWD "
                            L"holds a NUL character"));
    checkText("CreateDSN, NUL in strPWD: the installer is not called", takeRecord(), L"");
}

// The installer's library and function are found by name at the call; when
// they cannot be, the error path shows the message and returns 0.
void checkBinding(MessageCapture& capture) {
    const struct {
        const char* name;
        const wchar_t* library;
        const wchar_t* message;
    } rows[] = {
        {"no such library", L"NoSuchInstaller.dll",
         L"Connecting... 53 File not found: NoSuchInstaller.dll"},
        {"no such function", L"kernel32.dll",
         L"Connecting... 453 Can't find DLL entry point SQLConfigDataSource in kernel32.dll"},
    };
    for (const auto& row : rows) {
        com::AdoDataAccess data;
        com::MessageBoxNotifier notifier;
        com::OdbcInstaller installer(row.library);
        clsDatabase database(data, notifier, installer);
        checkNumber(std::string("installer binding, ") + row.name + ": 0",
                    database.CreateDSN(u"Books", 0, u"b.mdb", u"C:\\"), 0);
        checkShown(std::string("installer binding, ") + row.name + ": the message",
                   takeMessages(capture), plainMessage(row.message));
    }
}

} // namespace

void checkCreateDsn(IDispatch* database, MessageCapture& capture) {
    SetEnvironmentVariableW(kRecordVariable, recordPath().c_str());
    takeRecord();
    checkObject("the installer is not loaded before the first CreateDSN",
                GetModuleHandleW(L"odbccp32.dll"), nullptr);
    checkUnknownDrivers(database, capture);
    check("the first CreateDSN loads the installer", GetModuleHandleW(L"odbccp32.dll") != nullptr,
          L"odbccp32.dll loaded", L"not loaded");
    registerDriver(0);
    registerDriver(9);
    checkInstalledDrivers(database, capture);
    checkNulRefused(database, capture);
    checkBinding(capture);
}

} // namespace quarto::testing
