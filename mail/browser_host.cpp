/*
 * Answers an HTML browser control's questions to its host, mostly with fixed replies, and passes
 * script calls on to a procedure of the program. GetExternal hands out the script object with a
 * reference added. A script call on it first turns the method name into a number through
 * GetIDsOfNames, and Invoke then checks that number and the arguments before it calls the
 * procedure. The two functions at the end look for a view's browser and document and yield
 * nullptr, because no browser object is supplied.
 */
#include "mail/browser_host.h"

#include "platform/text/text.h"

namespace {

// GetIDsOfNames gives this number out and Invoke accepts no other, so both must use the same
// constant.
constexpr int32_t kRaiseEventID = 100;
constexpr uint32_t kHostFlags = 0x120;   // new windows open in a new window, DIV as the default block

// The text form of an argument; false when it has none.
bool AsText(const com::Variant& value, std::string& text) {
    // An empty variant counts as an empty text and succeeds; only a type not listed here fails,
    // and text is then left as it was.
    switch (value.vt) {
    case com::VT_EMPTY: text.clear(); return true;
    case com::VT_BSTR: text = value.text; return true;
    case com::VT_I4: text = std::to_string(value.integer); return true;
    case com::VT_BOOL: text = value.integer != 0 ? "True" : "False"; return true;
    case com::VT_R8: text = txt::FormatSignificant(value.real, 15); return true;
    default: return false;
    }
}

}  // namespace

// ---------------------------------------------------------------- external object

com::HResult BrowserExternalObject::QueryInterface(const com::Guid* iid, void** result) {
    return AnswerQuery(iid, result, {com::IID_IDispatch});
}

// Zero type descriptions fits GetTypeInfo, which has none to give.
com::HResult BrowserExternalObject::GetTypeInfoCount(uint32_t* count) {
    if (count) *count = 0;
    return com::S_OK;
}

com::HResult BrowserExternalObject::GetTypeInfo(uint32_t, void**) { return com::E_NOTIMPL; }

com::HResult BrowserExternalObject::GetIDsOfNames(const std::vector<std::string>& names, std::vector<int32_t>& ids) {
    com::HResult result = com::S_OK;
    ids.clear();
    // Each name gets an entry, so ids stays parallel to names: "RaiseEvent" and "x" give 100 and
    // -1, and the one unknown name makes the whole result DISP_E_UNKNOWNNAME.
    for (const std::string& name : names) {
        if (txt::Upper(name) == "RAISEEVENT") {
            ids.push_back(kRaiseEventID);
        } else {
            ids.push_back(-1);
            result = com::DISP_E_UNKNOWNNAME;
        }
    }
    return result;
}

com::HResult BrowserExternalObject::Invoke(int32_t dispID, uint16_t flags, const com::DispParams& params,
                                           com::Variant* result) {
    if (dispID != kRaiseEventID || !(flags & com::DISPATCH_METHOD)) return com::DISP_E_MEMBERNOTFOUND;
    if (params.namedArgs != 0) return com::DISP_E_NONAMEDARGS;
    if (params.args.size() != 2) return com::DISP_E_BADPARAMCOUNT;
    std::string first, second;   // the caller's order: the script's first argument is the last one
    // For a script call with "a" and 5, args[1] holds "a" and args[0] holds 5, so the procedure
    // receives "a" and "5". Both must convert before it is called.
    if (!AsText(params.args[1], first) || !AsText(params.args[0], second)) return com::DISP_E_TYPEMISMATCH;
    // Without a procedure the call still succeeds and does nothing.
    if (procedure_) procedure_(first, second);
    if (result) *result = com::Variant{};
    return com::S_OK;
}

// ---------------------------------------------------------------- host object

BrowserHostObject::~BrowserHostObject() {
    if (external_) external_->Release();
}

com::HResult BrowserHostObject::QueryInterface(const com::Guid* iid, void** result) {
    return AnswerQuery(iid, result, {com::IID_IDocHostUIHandler});
}

// S_FALSE tells the control that the host showed no menu, so the control brings up its own.
com::HResult BrowserHostObject::ShowContextMenu(uint32_t, const void*, void*, void*) { return com::S_FALSE; }

com::HResult BrowserHostObject::GetHostInfo(DocHostUIInfo* info) {
    if (!info) return com::E_POINTER;
    info->cbSize = 20;
    info->dwFlags = kHostFlags;
    info->dwDoubleClick = 0;
    info->pchHostCss = nullptr;
    info->pchHostNS = nullptr;
    return com::S_OK;
}

com::HResult BrowserHostObject::ShowUI(uint32_t, void*, void*, void*, void*) { return com::S_FALSE; }
com::HResult BrowserHostObject::HideUI() { return com::E_NOTIMPL; }
com::HResult BrowserHostObject::UpdateUI() { return com::S_OK; }
com::HResult BrowserHostObject::EnableModeless(int) { return com::E_NOTIMPL; }
com::HResult BrowserHostObject::OnDocWindowActivate(int) { return com::E_NOTIMPL; }
com::HResult BrowserHostObject::OnFrameWindowActivate(int) { return com::E_NOTIMPL; }
com::HResult BrowserHostObject::ResizeBorder(const void*, void*, int) { return com::E_NOTIMPL; }
com::HResult BrowserHostObject::TranslateAccelerator(const void*, const com::Guid*, uint32_t) { return com::E_NOTIMPL; }
com::HResult BrowserHostObject::GetOptionKeyPath(char16_t**, uint32_t) { return com::E_NOTIMPL; }
com::HResult BrowserHostObject::GetDropTarget(void*, void**) { return com::E_NOTIMPL; }

com::HResult BrowserHostObject::GetExternal(com::Dispatch** result) {
    if (!result) return com::S_FALSE;
    *result = external_;
    if (!external_) return com::S_FALSE;
    // The caller receives a reference of its own and has to release it; the host keeps the one it
    // took over in its constructor.
    external_->AddRef();
    return com::S_OK;
}

com::HResult BrowserHostObject::TranslateUrl(uint32_t, const char16_t*, char16_t**) { return com::S_FALSE; }
com::HResult BrowserHostObject::FilterDataObject(void*, void**) { return com::S_FALSE; }

// ---------------------------------------------------------------- web browser access

com::Unknown* GetWebGadgetBrowser(int) { return nullptr; }

com::Unknown* GetWebGadgetDocument(int htmlViewGadget) {
    com::Unknown* browser = GetWebGadgetBrowser(htmlViewGadget);
    if (!browser) return nullptr;
    void* document = nullptr;
    const com::HResult found = browser->QueryInterface(&com::IID_IHTMLDocument2, &document);
    // The browser reference is given back whether or not the query succeeded. The reference to the
    // document passes to the caller.
    browser->Release();
    return found == com::S_OK ? static_cast<com::Unknown*>(document) : nullptr;
}
