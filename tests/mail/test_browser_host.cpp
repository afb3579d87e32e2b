// The browser host object and its external object as plain objects: their answers, references and
// the "RAISEEVENT" call.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "mail/browser_host.h"
#include "scoped_locale.h"

namespace {

// Collects the calls that come through RecordRaise, in order. RecordRaise captures nothing, so its
// target has to lie at file scope, and the test clears it first so that the comparison near its
// end sees its own calls alone.
std::vector<std::pair<std::string, std::string>> gRaised;
void RecordRaise(const std::string& first, const std::string& second) { gRaised.emplace_back(first, second); }

// Sets the type tag together with the text. The type mismatch case below changes just the tag of
// such a value.
com::Variant Text(const std::string& text) {
    com::Variant v;
    v.vt = com::VT_BSTR;
    v.text = text;
    return v;
}

// The host takes over the first reference to the external object, so the test owns only the one on
// the host. GetExternal raises the external object to 2, releasing script brings it back to 1, and
// the host's last release gives up that one.
TEST(BrowserHost, HandlerSlotsAnswerAsAHostWithoutOwnMenus) {
    gRaised.clear();
    auto* external = new BrowserExternalObject(RecordRaise);
    auto* host = new BrowserHostObject(external);

    // Starts as a non-null value, so the null check shows that a refused QueryInterface clears the
    // pointer.
    void* found = reinterpret_cast<void*>(1);
    EXPECT_EQ(host->QueryInterface(&com::IID_IDispatch, &found), com::E_NOINTERFACE);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(host->QueryInterface(nullptr, &found), com::E_NOINTERFACE);
    EXPECT_EQ(host->QueryInterface(&com::IID_IDocHostUIHandler, &found), com::S_OK);
    EXPECT_EQ(found, host);
    // The successful query added a reference, which the Release below gives back.
    EXPECT_EQ(host->RefCount(), 2u);
    EXPECT_EQ(host->Release(), 1u);

    EXPECT_EQ(host->ShowContextMenu(0, nullptr, nullptr, nullptr), com::S_FALSE);
    EXPECT_EQ(host->ShowUI(0, nullptr, nullptr, nullptr, nullptr), com::S_FALSE);
    EXPECT_EQ(host->HideUI(), com::E_NOTIMPL);
    EXPECT_EQ(host->UpdateUI(), com::S_OK);
    EXPECT_EQ(host->TranslateAccelerator(nullptr, nullptr, 0), com::E_NOTIMPL);
    EXPECT_EQ(host->TranslateUrl(0, nullptr, nullptr), com::S_FALSE);
    EXPECT_EQ(host->FilterDataObject(nullptr, nullptr), com::S_FALSE);
    DocHostUIInfo info;
    EXPECT_EQ(host->GetHostInfo(&info), com::S_OK);
    EXPECT_EQ(info.cbSize, 20u);
    EXPECT_EQ(info.dwFlags, 288u);

    com::Dispatch* script = nullptr;
    EXPECT_EQ(host->GetExternal(nullptr), com::S_FALSE);
    EXPECT_EQ(host->GetExternal(&script), com::S_OK);
    ASSERT_EQ(script, external);
    EXPECT_EQ(external->RefCount(), 2u);

    std::vector<int32_t> ids;
    EXPECT_EQ(script->GetIDsOfNames({"raiseEvent"}, ids), com::S_OK);
    EXPECT_EQ(ids, std::vector<int32_t>{100});
    // One unknown name fails the call, yet both slots are filled: 100 for the known name, whatever
    // its case, and -1 for the other.
    EXPECT_EQ(script->GetIDsOfNames({"RAISEEVENT", "andere"}, ids), com::DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids, (std::vector<int32_t>{100, -1}));

    com::DispParams two;
    two.args = {Text("zweites"), Text("erstes")};   // last argument first
    com::Variant result;
    // Preset to a number, so that VT_EMPTY afterwards shows that Invoke resets the result.
    result.vt = com::VT_I4;
    EXPECT_EQ(script->Invoke(100, com::DISPATCH_METHOD, two, &result), com::S_OK);
    EXPECT_EQ(result.vt, com::VT_EMPTY);
    EXPECT_EQ(script->Invoke(101, com::DISPATCH_METHOD, two, nullptr), com::DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(script->Invoke(100, com::DISPATCH_PROPERTYGET, two, nullptr), com::DISP_E_MEMBERNOTFOUND);
    com::DispParams named = two;
    named.namedArgs = 1;
    EXPECT_EQ(script->Invoke(100, com::DISPATCH_METHOD, named, nullptr), com::DISP_E_NONAMEDARGS);
    com::DispParams one;
    one.args = {Text("a")};
    EXPECT_EQ(script->Invoke(100, com::DISPATCH_METHOD, one, nullptr), com::DISP_E_BADPARAMCOUNT);
    com::DispParams object = two;
    object.args[0].vt = com::VT_DISPATCH;
    EXPECT_EQ(script->Invoke(100, com::DISPATCH_METHOD, object, nullptr), com::DISP_E_TYPEMISMATCH);
    com::DispParams number = two;
    // With the arguments reversed, index 1 is the first one, so this raises "5", "zweites".
    number.args[1] = com::Variant{};
    number.args[1].vt = com::VT_I4;
    number.args[1].integer = 5;
    EXPECT_EQ(script->Invoke(100, com::DISPATCH_METHOD, number, nullptr), com::S_OK);
    com::DispParams real = number;
    real.args[1].vt = com::VT_R8;
    real.args[1].real = 2.5;
    // The number has to become "2.5" with a point under each locale.
    for (const char* name : kTestLocales) {
        ScopedLocale locale(name);
        ASSERT_TRUE(locale.Active()) << name << " is not generated on this machine";
        EXPECT_EQ(script->Invoke(100, com::DISPATCH_METHOD, real, nullptr), com::S_OK);
    }
    // The refused calls left no entry; the last two come from the locale loop.
    EXPECT_EQ(gRaised, (std::vector<std::pair<std::string, std::string>>{
                           {"erstes", "zweites"}, {"5", "zweites"}, {"2.5", "zweites"}, {"2.5", "zweites"}}));

    EXPECT_EQ(script->Release(), 1u);
    EXPECT_EQ(host->Release(), 0u);   // frees the host and its reference to the external object
}

// No view is created here, and both lookups answer null for the number.
TEST(BrowserHost, HtmlViewsCarryNoBrowserObject) {
    EXPECT_EQ(GetWebGadgetBrowser(1), nullptr);
    EXPECT_EQ(GetWebGadgetDocument(1), nullptr);
}

}  // namespace
