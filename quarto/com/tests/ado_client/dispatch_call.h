#pragma once

// Late-bound calls by member name, with the argument types spelled out, so
// that a test controls exactly what the callee receives.
#include <windows.h>

#include <oaidl.h>
#include <string>
#include <vector>

namespace ado_client {

// An argument list in reading order; owns the values it holds.
class Arguments {
public:
    Arguments() = default;
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;
    ~Arguments();

    Arguments& i2(short value);
    Arguments& i4(long value);
    Arguments& text(const std::wstring& value);
    // A reference of the caller's, handed on with a count of its own.
    Arguments& object(IDispatch* value);
    // By reference: the callee may write through to `slot`, which the caller owns.
    Arguments& objectSlot(IDispatch** slot);
    Arguments& missing();

    std::vector<VARIANT>& values() { return values_; }

private:
    Arguments& add(VARIANT value);
    std::vector<VARIANT> values_;
};

// What a call gave back.
struct Outcome {
    HRESULT status = S_OK;
    VARIANT value;
    EXCEPINFO exception{};

    Outcome();
    Outcome(const Outcome&) = delete;
    Outcome& operator=(const Outcome&) = delete;
    ~Outcome();

    std::wstring description() const;
    std::wstring source() const;
    // "S_OK I4 0", "0x80020009 scode 0x80004005 [text]": for failure details.
    std::wstring summary() const;
};

// DISPID_UNKNOWN when the name is not known.
DISPID memberId(IDispatch* object, const wchar_t* name);

void call(IDispatch* object, const wchar_t* name, Arguments& arguments, Outcome& outcome,
          WORD flags = DISPATCH_METHOD);
void get(IDispatch* object, const wchar_t* name, Outcome& outcome);
// Property put (or put by reference) of the one argument.
void put(IDispatch* object, const wchar_t* name, Arguments& value, Outcome& outcome,
         WORD flags = DISPATCH_PROPERTYPUT);

std::wstring hex(HRESULT value);
// "I2 -1", "BSTR [x]", "DISPATCH", ...: enough to tell results apart.
std::wstring describe(const VARIANT& value);

} // namespace ado_client
