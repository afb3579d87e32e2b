// The web-view host objects that page scripts could reach: the environment options of a web view,
// and a script host object that calls a procedure registered under its name. Nothing creates them
// or hands them to a web view or a page; they stay plain objects with their methods.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/com/com_types.h"

namespace com {
constexpr Guid IID_ICoreWebView2EnvironmentOptions{
    0x2FDE08A8, 0x1E9A, 0x4766, {0x8C, 0x05, 0x95, 0xA9, 0xCE, 0xB9, 0xD1, 0xC5}};
}  // namespace com

// A zero-terminated UTF-16 copy of the text that the receiver frees with com::CoTaskMemFree;
// nullptr when the memory cannot be had.
char16_t* StringToCoTaskMem(const std::string& text);

// A stream over a copy of the bytes, freed with its last reference.
class MemoryStream : public com::RefCounted<com::Unknown> {
public:
    com::HResult QueryInterface(const com::Guid* iid, void** result) override;
    // Reads up to size bytes from the position on; the count read.
    size_t Read(void* into, size_t size);
    size_t Size() const { return bytes_.size(); }

private:
    friend MemoryStream* MemoryToStream(const void* memory, size_t size);
    ~MemoryStream() override = default;
    std::string bytes_;
    size_t position_ = 0;
};
// nullptr when the memory is missing or cannot be had.
MemoryStream* MemoryToStream(const void* memory, size_t size);

class WebView2EnvironmentOptions : public com::RefCounted<com::Unknown> {
public:
    com::HResult QueryInterface(const com::Guid* iid, void** result) override;
    // Each get_ hands a new copy to the caller, who frees it; each put_ keeps a copy.
    com::HResult get_AdditionalBrowserArguments(char16_t** value);
    com::HResult put_AdditionalBrowserArguments(const std::string& value);
    com::HResult get_Language(char16_t** value);
    com::HResult put_Language(const std::string& value);
    com::HResult get_TargetCompatibleBrowserVersion(char16_t** value);
    com::HResult put_TargetCompatibleBrowserVersion(const std::string& value);

private:
    ~WebView2EnvironmentOptions() override = default;
    std::string additionalBrowserArguments_;
    std::string language_;
    std::string targetCompatibleBrowserVersion_;
};

// "callRTProc" (no result), "callRTProcNum" (a number), "callRTProcStr" and "callRTProcObj" (the raw
// result): the first argument names a procedure registered under that name + "()".
class ScriptHostObject : public com::RefCounted<com::Dispatch> {
public:
    com::HResult QueryInterface(const com::Guid* iid, void** result) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    com::HResult GetTypeInfoCount(uint32_t* count) override;
    com::HResult GetTypeInfo(uint32_t index, void** info) override;
    com::HResult GetIDsOfNames(const std::vector<std::string>& names, std::vector<int32_t>& ids) override;
    com::HResult Invoke(int32_t dispID, uint16_t flags, const com::DispParams& params, com::Variant* result) override;

private:
    ~ScriptHostObject() override = default;
    std::mutex lock_;   // the count may be changed from the web view's threads
};

com::HResult ScriptHostObject_CallProcedure(uint16_t resultType, const com::DispParams& params, com::Variant* result);

// Calls the procedure with one argument per letter of the signature from the 64-bit slots: 'i' and
// 'q' an integer, 'd' a double, 'f' a float from the slot's low 32 bits; any other letter ends the
// list. At most VCALL_MAX_ARGUMENTS arguments; a longer list calls nothing and gives 0.
constexpr int VCALL_MAX_ARGUMENTS = 4;
int64_t VCall_Thunk(void* procedure, const int64_t* slots, const std::u16string& signature);
// The same for a procedure with a floating-point result.
double VCall_ThunkReal(void* procedure, const int64_t* slots, const std::u16string& signature);
// The address of VCall_Thunk.
void* VCall_GetThunk();
