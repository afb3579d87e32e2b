// The records of component objects as the program's host objects use them: interface IDs, result
// codes, variants and dispatch arguments, and memory handed to a caller that frees it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace com {

using HResult = int32_t;
constexpr HResult S_OK = 0;
constexpr HResult S_FALSE = 1;
constexpr HResult E_NOTIMPL = static_cast<HResult>(0x80004001u);
constexpr HResult E_NOINTERFACE = static_cast<HResult>(0x80004002u);
constexpr HResult E_POINTER = static_cast<HResult>(0x80004003u);
constexpr HResult E_INVALIDARG = static_cast<HResult>(0x80070057u);
constexpr HResult DISP_E_MEMBERNOTFOUND = static_cast<HResult>(0x80020003u);
constexpr HResult DISP_E_TYPEMISMATCH = static_cast<HResult>(0x80020005u);
constexpr HResult DISP_E_UNKNOWNNAME = static_cast<HResult>(0x80020006u);
constexpr HResult DISP_E_NONAMEDARGS = static_cast<HResult>(0x80020007u);
constexpr HResult DISP_E_BADPARAMCOUNT = static_cast<HResult>(0x8002000Eu);

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0, data3 = 0;
    uint8_t data4[8] = {};
    bool operator==(const Guid& other) const {
        if (data1 != other.data1 || data2 != other.data2 || data3 != other.data3) return false;
        for (int i = 0; i < 8; ++i)
            if (data4[i] != other.data4[i]) return false;
        return true;
    }
};
constexpr Guid IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr Guid IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

enum VarType : uint16_t { VT_EMPTY = 0, VT_I4 = 3, VT_R8 = 5, VT_BSTR = 8, VT_DISPATCH = 9, VT_BOOL = 11 };

struct Variant {
    uint16_t vt = VT_EMPTY;
    int64_t integer = 0;   // VT_I4, VT_BOOL (-1 true, 0 false), raw results of VT_BSTR / VT_DISPATCH calls
    double real = 0;       // VT_R8
    std::string text;      // VT_BSTR, UTF-8
    void* object = nullptr;   // VT_DISPATCH
};

// Arguments as a caller passes them: the last argument first.
struct DispParams {
    std::vector<Variant> args;
    int namedArgs = 0;
};

constexpr uint16_t DISPATCH_METHOD = 1;
constexpr uint16_t DISPATCH_PROPERTYGET = 2;

// The base of every host object: the reference count that frees it.
class Unknown {
public:
    virtual ~Unknown() = default;
    virtual HResult QueryInterface(const Guid* iid, void** result) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
};

class Dispatch : public Unknown {
public:
    virtual HResult GetTypeInfoCount(uint32_t* count) = 0;
    virtual HResult GetTypeInfo(uint32_t index, void** info) = 0;
    virtual HResult GetIDsOfNames(const std::vector<std::string>& names, std::vector<int32_t>& ids) = 0;
    virtual HResult Invoke(int32_t dispID, uint16_t flags, const DispParams& params, Variant* result) = 0;
};

// The reference count and interface answer that every host object shares: it starts with one
// reference and frees itself when the last one is released.
template <typename Interface>
class RefCounted : public Interface {
public:
    uint32_t AddRef() override { return ++refCount_; }
    uint32_t Release() override {
        const uint32_t count = --refCount_;
        if (count == 0) delete this;
        return count;
    }
    uint32_t RefCount() const { return refCount_; }

protected:
    // The object with a reference added for IUnknown and the given interfaces, else E_NOINTERFACE.
    HResult AnswerQuery(const Guid* iid, void** result, std::initializer_list<Guid> interfaces) {
        if (!result || !iid) return E_NOINTERFACE;
        *result = nullptr;
        bool known = *iid == IID_IUnknown;
        for (const Guid& own : interfaces) known = known || *iid == own;
        if (!known) return E_NOINTERFACE;
        this->AddRef();
        *result = this;
        return S_OK;
    }
    uint32_t refCount_ = 1;
};

// Memory that the receiver frees.
inline void CoTaskMemFree(void* block) { std::free(block); }

}  // namespace com
