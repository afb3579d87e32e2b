// The script host and environment-options objects as plain objects, and the call of a procedure
// registered by name with its arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/named_procedures.h"
#include "app/script_host.h"

namespace {

double gSeenNumber = 0;
// Starts at a value other than the expected 1, so a call that never happens can't pass.
int64_t gSeenFlag = -1;
double Twice(double value, int64_t flag) {
    gSeenNumber = value;
    gSeenFlag = flag;
    return value * 2;
}
int64_t Answer() { return 42; }
float gSeenFloat = 0;
// Returns its second argument, so the result shows that the slot after the float arrived intact.
int64_t TakesFloat(float value, int64_t next) {
    gSeenFloat = value;
    return next;
}

com::Variant Text(const std::string& text) {
    com::Variant v;
    v.vt = com::VT_BSTR;
    v.text = text;
    return v;
}

// The caller owns a string handed out this way, so it is copied and then freed. Null becomes
// "<null>", which keeps it apart from an empty string.
std::u16string Taken(char16_t* text) {
    std::u16string copy = text ? std::u16string(text) : u"<null>";
    com::CoTaskMemFree(text);
    return copy;
}

TEST(ScriptHost, CallsTheRegisteredProcedureWithItsArguments) {
    // The destructor removes both names however the body is left, for instance when ids.at throws,
    // so the global table doesn't carry them into other tests.
    struct Unregister {
        ~Unregister() {
            gNamedProcedures.erase("TestVerdoppeln()");
            gNamedProcedures.erase("TestAntwort()");
        }
    } unregister;
    // Stored as any procedure is, whatever its own signature; the host calls it with its arguments.
    RegisterNamedProcedure("TestVerdoppeln()", reinterpret_cast<NamedProcedure>(reinterpret_cast<void (*)()>(&Twice)));
    RegisterNamedProcedure("TestAntwort()", reinterpret_cast<NamedProcedure>(reinterpret_cast<void (*)()>(&Answer)));
    auto* host = new ScriptHostObject();

    std::vector<int32_t> ids;
    for (const auto& [name, id] : std::vector<std::pair<std::string, int32_t>>{
             {"callRTProc", 1}, {"callRTProcNum", 2}, {"callRTProcStr", 3}, {"callRTProcObj", 4}}) {
        EXPECT_EQ(host->GetIDsOfNames({name}, ids), com::S_OK);
        EXPECT_EQ(ids.at(0), id);
    }
    // The lookup respects case, and a miss overwrites the ID 4 left by the loop with -1.
    EXPECT_EQ(host->GetIDsOfNames({"callrtproc"}, ids), com::DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids.at(0), -1);

    com::DispParams params;   // script: callRTProcNum("TestVerdoppeln", 21, true)
    com::Variant number;
    number.vt = com::VT_I4;
    number.integer = 21;
    com::Variant flag;
    flag.vt = com::VT_BOOL;
    // True is -1 in a VARIANT, but the procedure receives 1, as the check of gSeenFlag shows.
    flag.integer = -1;
    // Dispatch arguments are passed last first, so the procedure name, which the script gives
    // first, stands at the end.
    params.args = {flag, number, Text("TestVerdoppeln")};
    com::Variant result;
    EXPECT_EQ(host->Invoke(2, com::DISPATCH_METHOD, params, &result), com::S_OK);
    EXPECT_EQ(result.vt, com::VT_R8);
    EXPECT_DOUBLE_EQ(result.real, 42.0);
    EXPECT_DOUBLE_EQ(gSeenNumber, 21.0);
    EXPECT_EQ(gSeenFlag, 1);

    com::DispParams plain;
    plain.args = {Text("TestAntwort")};
    // Answer returns a plain number. ID 3 marks the result as a string, yet the returned 42 can
    // still be read from integer.
    EXPECT_EQ(host->Invoke(3, com::DISPATCH_METHOD, plain, &result), com::S_OK);
    EXPECT_EQ(result.vt, com::VT_BSTR);
    EXPECT_EQ(result.integer, 42);

    // A wrong call kind or an unknown ID gives DISP_E_MEMBERNOTFOUND; a missing, unknown or
    // non-text procedure name gives E_INVALIDARG.
    EXPECT_EQ(host->Invoke(2, com::DISPATCH_PROPERTYGET, plain, &result), com::DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(host->Invoke(5, com::DISPATCH_METHOD, plain, &result), com::DISP_E_MEMBERNOTFOUND);
    com::DispParams unknown;
    unknown.args = {Text("Gibtsnicht")};
    EXPECT_EQ(host->Invoke(1, com::DISPATCH_METHOD, unknown, &result), com::E_INVALIDARG);
    com::DispParams none;
    EXPECT_EQ(host->Invoke(1, com::DISPATCH_METHOD, none, &result), com::E_INVALIDARG);
    com::DispParams notText;
    notText.args = {number};
    EXPECT_EQ(host->Invoke(1, com::DISPATCH_METHOD, notText, &result), com::E_INVALIDARG);

    void* found = nullptr;
    EXPECT_EQ(host->QueryInterface(&com::IID_IDispatch, &found), com::S_OK);
    EXPECT_EQ(found, host);
    EXPECT_EQ(host->QueryInterface(&com::IID_ICoreWebView2EnvironmentOptions, &found), com::E_NOINTERFACE);
    // The successful QueryInterface raised the count from 1 to 2 and the refused one added
    // nothing, so two releases are needed to reach 0.
    EXPECT_EQ(host->Release(), 1u);
    EXPECT_EQ(host->Release(), 0u);
}

TEST(ScriptHost, ThunkPassesFloatsFromTheLowBitsAndStopsAtOtherLetters) {
    int64_t slots[5] = {};
    const float value = 1.5f;
    // A slot has 64 bits and the float 32, so it fills the first four bytes, the low half on a
    // little-endian machine.
    std::memcpy(&slots[0], &value, sizeof value);
    slots[1] = 7;
    // Each letter describes one slot: "f" passes 1.5 from slot 0 and "i" passes 7 from slot 1.
    EXPECT_EQ(VCall_Thunk(reinterpret_cast<void*>(&TakesFloat), slots, u"fi"), 7);
    EXPECT_FLOAT_EQ(gSeenFloat, 1.5f);
    EXPECT_EQ(VCall_Thunk(reinterpret_cast<void*>(&Answer), slots, u"xfi"), 42);   // "x" ends the list at once
    EXPECT_EQ(VCall_Thunk(nullptr, slots, u""), 0);
    EXPECT_EQ(VCall_GetThunk(), reinterpret_cast<void*>(&VCall_Thunk));
    EXPECT_EQ(VCall_Thunk(reinterpret_cast<void*>(&Answer), slots, u"iiiii"), 0);   // more than it can pass
}

TEST(ScriptHost, EnvironmentOptionsHandOutCopiesAndMemoryBecomesAStream) {
    auto* options = new WebView2EnvironmentOptions();
    EXPECT_EQ(options->put_Language("de-DE"), com::S_OK);
    EXPECT_EQ(options->put_AdditionalBrowserArguments("--kein-gpu"), com::S_OK);
    char16_t* text = nullptr;
    EXPECT_EQ(options->get_Language(&text), com::S_OK);
    EXPECT_EQ(Taken(text), u"de-DE");
    options->get_AdditionalBrowserArguments(&text);
    EXPECT_EQ(Taken(text), u"--kein-gpu");
    options->get_TargetCompatibleBrowserVersion(&text);
    // A value that was never set comes back as an empty string and not as null, which Taken would
    // show as "<null>".
    EXPECT_EQ(Taken(text), u"");
    void* found = nullptr;
    EXPECT_EQ(options->QueryInterface(&com::IID_ICoreWebView2EnvironmentOptions, &found), com::S_OK);
    EXPECT_EQ(options->QueryInterface(&com::IID_IDispatch, &found), com::E_NOINTERFACE);
    EXPECT_EQ(options->Release(), 1u);
    EXPECT_EQ(options->Release(), 0u);

    // The text mixes lengths: "ü" and "ß" are two bytes in UTF-8 and one unit in UTF-16, the emoji
    // four bytes and two units.
    EXPECT_EQ(Taken(StringToCoTaskMem("Grüße 😀")), u"Grüße 😀");

    // The zero in the middle shows that the given size counts: treated as a C string, the data
    // would end after two bytes.
    const char bytes[] = {'a', 'b', 0, 'c'};
    MemoryStream* stream = MemoryToStream(bytes, sizeof bytes);
    ASSERT_NE(stream, nullptr);
    char read[8] = {};
    EXPECT_EQ(stream->Read(read, sizeof read), 4u);
    EXPECT_EQ(std::memcmp(read, bytes, 4), 0);
    EXPECT_EQ(stream->Release(), 0u);
    EXPECT_EQ(MemoryToStream(nullptr, 3), nullptr);
}

}  // namespace
