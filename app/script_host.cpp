/*
 * Lets a script call native procedures by name, and holds some small COM-style objects beside
 * that. A method name becomes an ID, Invoke maps the ID to a result type, and the call routine
 * looks up the procedure, packs the arguments into 64-bit slots with a signature letter each and
 * hands both to a thunk. The thunk rebuilds typed arguments and makes the call. Slots and letters
 * must stay in step, as the letter at a position decides how the slot there is read. The stream
 * and the environment options stand apart from this path.
 */
#include "app/script_host.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/named_procedures.h"

namespace {

// These IDs tie GetIDsOfNames to Invoke: a call arrives with the number handed out for its name,
// so both switch on the same constants.
constexpr int32_t kCallNoResult = 1;
constexpr int32_t kCallNumber = 2;
constexpr int32_t kCallText = 3;
constexpr int32_t kCallObject = 4;

std::u16string Utf16(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t code = c;
        size_t extra = 0;
        if (c >= 0xF0) code = c & 0x07, extra = 3;
        else if (c >= 0xE0) code = c & 0x0F, extra = 2;
        else if (c >= 0xC0) code = c & 0x1F, extra = 1;
        // Each continuation byte adds six bits. The bounds check ends a sequence that is cut off
        // at the end of the text instead of reading past it.
        for (size_t k = 1; k <= extra && i + k < utf8.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += extra + 1;
        if (code >= 0x10000) {
            // Code points above 0xFFFF need a surrogate pair. For 0x1F600 the rest is 0xF600: its
            // upper bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

template <typename T>
T SlotAs(int64_t slot) {
    // The bits are copied, not converted: a slot holding 0x3FF0000000000000 becomes 1.0, where a
    // cast would give a huge number. memcpy does this without breaking the aliasing rules.
    if constexpr (std::is_same_v<T, double>) {
        double value;
        std::memcpy(&value, &slot, sizeof value);
        return value;
    } else if constexpr (std::is_same_v<T, float>) {
        const uint32_t low = static_cast<uint32_t>(slot);
        float value;
        std::memcpy(&value, &low, sizeof value);
        return value;
    } else {
        return slot;
    }
}

// Builds the argument list letter by letter, then calls through the matching function type.
template <typename Result, typename... Args>
Result CallWith(void* procedure, const int64_t* slots, const std::u16string& letters, size_t at, Args... args) {
    // Every level appends one typed argument and moves on by one letter, so "id" ends in a call
    // through Result (*)(int64_t, double). The compile-time limit is needed because the templates
    // would otherwise be instantiated without end; the run-time length alone cannot stop that.
    if constexpr (sizeof...(Args) < VCALL_MAX_ARGUMENTS) {
        if (at < letters.size()) {
            switch (letters[at]) {
            case u'd': return CallWith<Result>(procedure, slots, letters, at + 1, args..., SlotAs<double>(slots[at]));
            case u'f': return CallWith<Result>(procedure, slots, letters, at + 1, args..., SlotAs<float>(slots[at]));
            default: return CallWith<Result>(procedure, slots, letters, at + 1, args..., SlotAs<int64_t>(slots[at]));
            }
        }
    }
    using Function = Result (*)(Args...);
    // The function type comes from the letters alone, so they must match the procedure's real
    // parameters in number, order and kind.
    return reinterpret_cast<Function>(procedure)(args...);
}

// The letters that count: up to the first one that is none of i, q, d, f.
std::u16string Letters(const std::u16string& signature) {
    // For example, "di,q" yields "di": letters after the first foreign character are dropped even
    // if they are valid ones.
    std::u16string letters;
    for (char16_t c : signature) {
        if (c != u'i' && c != u'q' && c != u'd' && c != u'f') break;
        letters += c;
    }
    return letters;
}

}  // namespace

char16_t* StringToCoTaskMem(const std::string& text) {
    const std::u16string wide = Utf16(text);
    // One unit more than the text is reserved for the terminator: "ab" takes 3 units, 6 bytes.
    auto* block = static_cast<char16_t*>(std::malloc((wide.size() + 1) * sizeof(char16_t)));
    if (!block) return nullptr;
    std::memcpy(block, wide.data(), wide.size() * sizeof(char16_t));
    block[wide.size()] = u'\0';
    return block;
}

// ---------------------------------------------------------------- stream

MemoryStream* MemoryToStream(const void* memory, size_t size) {
    // A null pointer is accepted together with size 0 and gives an empty stream.
    if (!memory && size != 0) return nullptr;
    auto* stream = new MemoryStream();
    stream->bytes_.assign(static_cast<const char*>(memory), size);
    return stream;
}

com::HResult MemoryStream::QueryInterface(const com::Guid* iid, void** result) {
    return AnswerQuery(iid, result, {});
}
size_t MemoryStream::Read(void* into, size_t size) {
    // position_ starts at 0 and grows only by what was read, so it cannot pass the size and the
    // subtraction cannot wrap. With 10 bytes held and 8 read, a request for 5 gives 2, and the
    // next one gives 0.
    const size_t n = std::min(size, bytes_.size() - position_);
    std::memcpy(into, bytes_.data() + position_, n);
    position_ += n;
    return n;
}

// ---------------------------------------------------------------- environment options

com::HResult WebView2EnvironmentOptions::QueryInterface(const com::Guid* iid, void** result) {
    return AnswerQuery(iid, result, {com::IID_ICoreWebView2EnvironmentOptions});
}
com::HResult WebView2EnvironmentOptions::get_AdditionalBrowserArguments(char16_t** value) {
    // The getters accept a null target and still answer S_OK; they then make no copy, which nobody
    // could free.
    if (value) *value = StringToCoTaskMem(additionalBrowserArguments_);
    return com::S_OK;
}
com::HResult WebView2EnvironmentOptions::put_AdditionalBrowserArguments(const std::string& value) {
    additionalBrowserArguments_ = value;
    return com::S_OK;
}
com::HResult WebView2EnvironmentOptions::get_Language(char16_t** value) {
    if (value) *value = StringToCoTaskMem(language_);
    return com::S_OK;
}
com::HResult WebView2EnvironmentOptions::put_Language(const std::string& value) {
    language_ = value;
    return com::S_OK;
}
com::HResult WebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion(char16_t** value) {
    if (value) *value = StringToCoTaskMem(targetCompatibleBrowserVersion_);
    return com::S_OK;
}
com::HResult WebView2EnvironmentOptions::put_TargetCompatibleBrowserVersion(const std::string& value) {
    targetCompatibleBrowserVersion_ = value;
    return com::S_OK;
}

// ---------------------------------------------------------------- script host

com::HResult ScriptHostObject::QueryInterface(const com::Guid* iid, void** result) {
    return AnswerQuery(iid, result, {com::IID_IDispatch});
}
uint32_t ScriptHostObject::AddRef() {
    std::lock_guard<std::mutex> guard(lock_);
    return ++refCount_;
}
uint32_t ScriptHostObject::Release() {
    uint32_t count;
    {
        // The inner block releases the mutex before the object is deleted, because the mutex is a
        // member of that object. The count is returned from a local copy for the same reason.
        std::lock_guard<std::mutex> guard(lock_);
        count = --refCount_;
    }
    if (count == 0) delete this;
    return count;
}
com::HResult ScriptHostObject::GetTypeInfoCount(uint32_t* count) {
    if (count) *count = 0;
    return com::S_OK;
}
com::HResult ScriptHostObject::GetTypeInfo(uint32_t, void**) { return com::E_NOTIMPL; }

com::HResult ScriptHostObject::GetIDsOfNames(const std::vector<std::string>& names, std::vector<int32_t>& ids) {
    // Every ID starts as -1, and only the first name, the method's own, is looked up. The
    // comparison is case-sensitive.
    ids.assign(names.size(), -1);
    if (names.empty()) return com::DISP_E_UNKNOWNNAME;
    const std::string& name = names[0];
    if (name == "callRTProc") ids[0] = kCallNoResult;
    else if (name == "callRTProcNum") ids[0] = kCallNumber;
    else if (name == "callRTProcStr") ids[0] = kCallText;
    else if (name == "callRTProcObj") ids[0] = kCallObject;
    else return com::DISP_E_UNKNOWNNAME;
    return com::S_OK;
}

com::HResult ScriptHostObject::Invoke(int32_t dispID, uint16_t flags, const com::DispParams& params, com::Variant* result) {
    // Only method calls are served; a request without that flag, such as a plain property read, is
    // refused before the ID is looked at.
    if (!(flags & com::DISPATCH_METHOD)) return com::DISP_E_MEMBERNOTFOUND;
    switch (dispID) {
    case kCallNoResult: return ScriptHostObject_CallProcedure(com::VT_EMPTY, params, result);
    case kCallNumber: return ScriptHostObject_CallProcedure(com::VT_R8, params, result);
    case kCallText: return ScriptHostObject_CallProcedure(com::VT_BSTR, params, result);
    case kCallObject: return ScriptHostObject_CallProcedure(com::VT_DISPATCH, params, result);
    default: return com::DISP_E_MEMBERNOTFOUND;
    }
}

com::HResult ScriptHostObject_CallProcedure(uint16_t resultType, const com::DispParams& params, com::Variant* result) {
    if (params.args.empty()) return com::E_INVALIDARG;
    // Arguments arrive in reverse order, as COM passes them, so the script's first one is at the
    // back.
    const com::Variant& nameArgument = params.args.back();   // the script's first argument
    if (nameArgument.vt != com::VT_BSTR) return com::E_INVALIDARG;
    NamedProcedure procedure = FindNamedProcedure(nameArgument.text + "()");
    if (!procedure) return com::E_INVALIDARG;
    std::vector<int64_t> slots;
    std::u16string signature;
    // Counting down from the next-to-last entry skips the name and restores the script's order. A
    // call with "P", 5, true arrives as true, 5, "P" and gives the slots 5.0 and 1 with the
    // signature "di".
    for (size_t i = params.args.size() - 1; i-- > 0;) {   // the script's order
        const com::Variant& argument = params.args[i];
        int64_t slot = 0;
        switch (argument.vt) {
        case com::VT_I4: {
            // Integers are widened to doubles, so a procedure gets a script number in the same
            // form whether it is 5 or 5.5.
            const double value = static_cast<double>(argument.integer);
            std::memcpy(&slot, &value, sizeof slot);
            signature += u'd';
            break;
        }
        case com::VT_R8:
            std::memcpy(&slot, &argument.real, sizeof slot);
            signature += u'd';
            break;
        case com::VT_BOOL:
            slot = argument.integer != 0 ? 1 : 0;
            signature += u'i';
            break;
        case com::VT_BSTR:
            // The slot borrows the string's buffer inside params, so the pointer holds only as
            // long as params does; a procedure that keeps the text must copy it.
            slot = static_cast<int64_t>(reinterpret_cast<intptr_t>(argument.text.c_str()));
            signature += u'i';
            break;
        case com::VT_DISPATCH:
            slot = static_cast<int64_t>(reinterpret_cast<intptr_t>(argument.object));
            signature += u'i';
            break;
        default: break;
        }
        slots.push_back(slot);
    }
    // This gives the array a fixed length of five, padding short lists with zeros. Longer lists
    // are cut here, but the signature keeps its full length, so the thunk still sees too many
    // letters and calls nothing.
    slots.resize(VCALL_MAX_ARGUMENTS + 1, 0);
    void* address = reinterpret_cast<void*>(procedure);
    com::Variant answer;
    answer.vt = resultType;
    // A floating-point result needs a function type of its own, as common calling conventions
    // return it in a different register from an integer. Text and object results travel as the raw
    // 64-bit value in integer.
    if (resultType == com::VT_R8) answer.real = VCall_ThunkReal(address, slots.data(), signature);
    else answer.integer = VCall_Thunk(address, slots.data(), signature);
    if (result) *result = answer;
    return com::S_OK;
}

int64_t VCall_Thunk(void* procedure, const int64_t* slots, const std::u16string& signature) {
    const std::u16string letters = Letters(signature);
    if (!procedure || letters.size() > VCALL_MAX_ARGUMENTS) return 0;
    return CallWith<int64_t>(procedure, slots, letters, 0);
}

double VCall_ThunkReal(void* procedure, const int64_t* slots, const std::u16string& signature) {
    const std::u16string letters = Letters(signature);
    if (!procedure || letters.size() > VCALL_MAX_ARGUMENTS) return 0;
    return CallWith<double>(procedure, slots, letters, 0);
}

void* VCall_GetThunk() { return reinterpret_cast<void*>(&VCall_Thunk); }
