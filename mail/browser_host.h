// The host object of an embedded HTML browser control: it answers the control's questions about
// menus, borders and the script object, and offers an external object whose one method "RAISEEVENT"
// hands two texts to a procedure of the program. Nothing creates one or gives it to a control or a
// page; it stays a plain object with its methods. Interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/com_types.h"

namespace com {
constexpr Guid IID_IDocHostUIHandler{0xBD3F23C0, 0xD43E, 0x11CF, {0x89, 0x3B, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x1A}};
constexpr Guid IID_IHTMLDocument2{0x332C4425, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
}  // namespace com

// The host information record a browser control asks for.
struct DocHostUIInfo {
    uint32_t cbSize = 0;
    uint32_t dwFlags = 0;
    uint32_t dwDoubleClick = 0;
    const char16_t* pchHostCss = nullptr;
    const char16_t* pchHostNS = nullptr;
};

using RaiseEventProcedure = void (*)(const std::string& first, const std::string& second);

// The script object: "RAISEEVENT" (any letter case) with two arguments calls the procedure.
class BrowserExternalObject : public com::RefCounted<com::Dispatch> {
public:
    explicit BrowserExternalObject(RaiseEventProcedure procedure) : procedure_(procedure) {}
    com::HResult QueryInterface(const com::Guid* iid, void** result) override;
    com::HResult GetTypeInfoCount(uint32_t* count) override;
    com::HResult GetTypeInfo(uint32_t index, void** info) override;
    com::HResult GetIDsOfNames(const std::vector<std::string>& names, std::vector<int32_t>& ids) override;
    com::HResult Invoke(int32_t dispID, uint16_t flags, const com::DispParams& params, com::Variant* result) override;

private:
    RaiseEventProcedure procedure_ = nullptr;
};

// The operations of IDocHostUIHandler, in slot order.
class BrowserHostObject : public com::RefCounted<com::Unknown> {
public:
    // Takes over one reference of the external object (nullptr: none).
    explicit BrowserHostObject(BrowserExternalObject* external) : external_(external) {}
    com::HResult QueryInterface(const com::Guid* iid, void** result) override;
    com::HResult ShowContextMenu(uint32_t id, const void* point, void* commandTarget, void* reserved);
    com::HResult GetHostInfo(DocHostUIInfo* info);
    com::HResult ShowUI(uint32_t id, void* activeObject, void* commandTarget, void* frame, void* document);
    com::HResult HideUI();
    com::HResult UpdateUI();
    com::HResult EnableModeless(int enable);
    com::HResult OnDocWindowActivate(int activate);
    com::HResult OnFrameWindowActivate(int activate);
    com::HResult ResizeBorder(const void* rect, void* frame, int frameWindow);
    com::HResult TranslateAccelerator(const void* message, const com::Guid* group, uint32_t command);
    com::HResult GetOptionKeyPath(char16_t** key, uint32_t reserved);
    com::HResult GetDropTarget(void* dropTarget, void** result);
    com::HResult GetExternal(com::Dispatch** result);
    com::HResult TranslateUrl(uint32_t translate, const char16_t* url, char16_t** result);
    com::HResult FilterDataObject(void* object, void** result);

private:
    ~BrowserHostObject() override;
    BrowserExternalObject* external_ = nullptr;
};

// The web browser object of an HTML view gadget, with a reference added; nullptr when the gadget
// holds none (the toolkit's HTML views carry no browser object).
com::Unknown* GetWebGadgetBrowser(int htmlViewGadget);
// The document of that browser as IHTMLDocument2, nullptr when there is none.
com::Unknown* GetWebGadgetDocument(int htmlViewGadget);
