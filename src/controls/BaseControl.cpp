#include "controls/BaseControl.h"

#include <cstdio>
#include <cstring>

#include "codec/ZWTCodec.h"
#include "credentials/CredentialStore.h"
#include "panel/BasePrintPanel.h"
#include "panel/Identity.h"
#include "prefs/CFPreferences.h"

namespace {

constexpr std::size_t kTicketBufferSize = 256;
constexpr std::size_t kPreferenceBufferSize = 255;
// Every byte of a 255-byte text as "/" and up to three digits, and the NUL.
constexpr std::size_t kEscapedBufferSize = 1024;

// A leading "/" would read as an escaped value, and the ticket's readers split values at
// apostrophes, commas and backslashes; such texts go into the ticket escaped.
bool NeedsEscaping(const char* text) {
  if (text[0] == '/') return true;
  return std::strpbrk(text, "',\\") != nullptr;
}

// Escapes every byte, not just the special ones, because numstrtochar stops at the first character
// outside a "/number" group: "it's" becomes "/105/116/39/115". Bytes are read unsigned, since itoa
// turns negative values into 0.
void EscapeTicketText(const char* text, char* out) {
  char* end = out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    char digits[33];
    *end++ = '/';
    // The digits sit at the end of the buffer, so the text starts at the returned pointer, not at
    // digits.
    const char* first = CBaseControl::itoa(*p, digits, sizeof digits);
    const std::size_t length = std::strlen(first);
    std::memcpy(end, first, length);
    end += length;
  }
  *end = '\0';
}

}  // namespace

CBaseControl::CBaseControl(const ControlID* controlID, const ConstrainInfo* constrainInfo,
                           const ControlAccessInfo* accessInfo)
    : controlID_(controlID), constrainInfo_(constrainInfo), accessInfo_(accessInfo) {}

CBaseControl::~CBaseControl() = default;

void CBaseControl::AllocateValueBuffers(std::size_t size) {
  value_ = std::make_unique<unsigned char[]>(size);
  uiValue_ = std::make_unique<unsigned char[]>(size);
}

bool CBaseControl::FindScreenControl(WindowRef window) {
  // Cleared first, so a failed lookup leaves no reference to a control of an earlier window.
  controlRef_ = nullptr;
  if (!controlID_) return false;
  ControlRef control = nullptr;
  if (GetControlByID(window, controlID_, &control) != noErr || !control) return false;
  controlRef_ = control;
  return true;
}

bool CBaseControl::InitializeCtrl(WindowRef window) { return FindScreenControl(window); }

bool CBaseControl::ReInitializeCtrl(WindowRef window) { return FindScreenControl(window); }

bool CBaseControl::InitializeCtrl(WindowRef window, ControlRef, CFBundleRef, ppd_file_t*) {
  // Goes through the virtual one-argument form, so a subclass that overrides only that one is
  // still reached.
  return InitializeCtrl(window);
}

bool CBaseControl::EmbedUserControl(WindowRef, ControlRef, CFBundleRef, ppd_file_t*) { return true; }

// --- Ticket -----------------------------------------------------------------------------------

bool CBaseControl::SetValueToTicket(PMTicketRef ticket, bool locked, CFArrayRef encodeArray) {
  bool encoded = false;
  if (encodeArray && controlID_) {
    const CFIndex count = CFArrayGetCount(encodeArray);
    for (CFIndex i = 0; i < count && !encoded; ++i) {
      const auto* entry = static_cast<const ControlID*>(CFArrayGetValueAtIndex(encodeArray, i));
      // Compares the records themselves, not their addresses; null entries are skipped.
      encoded = entry && *entry == *controlID_;
    }
  }
  return encoded ? SetValueToTicketWithZWTEnc(ticket, locked) : SetValueToTicket(ticket, locked);
}

bool CBaseControl::SetValueToTicket(PMTicketRef ticket, bool locked) {
  if (!accessInfo_ || !accessInfo_->ticketKey) return false;
  char text[kTicketBufferSize] = {};
  if (!ConvertToTickectData(text)) return false;
  // A converter may fill all 256 bytes; the scans below need a NUL.
  text[kTicketBufferSize - 1] = '\0';
  const char* value = text;
  char escaped[kEscapedBufferSize];
  if (NeedsEscaping(text)) {
    EscapeTicketText(text, escaped);
    value = escaped;
  }
  return PMTicketSetCString(ticket, GetAppClientID(), accessInfo_->ticketKey, value, locked) == kPMNoError;
}

bool CBaseControl::SetValueToTicketWithZWTEnc(PMTicketRef ticket, bool locked) {
  if (!accessInfo_ || !accessInfo_->ticketKey) return false;
  char plain[kTicketBufferSize] = {};
  unsigned char scrambled[kTicketBufferSize] = {};
  if (!ConvertToTickectData(plain)) return false;
  plain[kTicketBufferSize - 1] = '\0';
  // The codec works on bytes: the whole UTF-8 text is scrambled, whatever its characters.
  std::int32_t n = std::int32_t(std::strlen(plain));
  // The codec refuses lengths below 1, so an empty text skips it and is written as an empty
  // string.
  if (n != 0) {
    // n can serve as both input and output length: the input length is passed by value before the
    // codec sets *nOutLen to 0.
    if (ZWTEncrypt(reinterpret_cast<const unsigned char*>(plain), n, scrambled, &n, kTicketBufferSize - 1) != 0)
      return false;
    // ZWTBinToB64 writes no NUL; the zeros left here end its text. With 255 bytes of room, 189
    // input bytes fit (252 characters), while 190 would need 256 and make the call fail.
    std::memset(plain, 0, sizeof plain);
    if (ZWTBinToB64(scrambled, n, plain, &n, kTicketBufferSize - 1) != 0) return false;
  }
  return PMTicketSetCString(ticket, GetAppClientID(), accessInfo_->ticketKey, plain, locked) == kPMNoError;
}

// Fills the buffer from the end, so no reversal is needed: 305 with size 33 puts the NUL at 32,
// the digits at 29 to 31 and answers buffer + 29. A negative value gives "0", a buffer too short
// keeps the lowest digits, and a size below 2 writes nothing.
char* CBaseControl::itoa(std::int32_t value, char* buffer, std::int32_t size) {
  if (!buffer || size < 2) return buffer;
  std::int32_t i = size - 1;
  buffer[i] = '\0';
  auto rest = std::uint32_t(value < 0 ? 0 : value);
  do {
    buffer[--i] = char('0' + rest % 10);
    rest /= 10;
  } while (rest != 0 && i > 0);
  return buffer + i;
}

void CBaseControl::numstrtochar(char* text, std::int32_t size) {
  if (!text || size < 1 || text[0] != '/') return;
  std::int32_t read = 0;
  std::int32_t write = 0;
  while (read < size && text[read] == '/') {
    ++read;
    std::uint32_t number = 0;
    while (read < size && text[read] >= '0' && text[read] <= '9') {
      // Digits past this bound are consumed but not added, which keeps number below 10000 however
      // long the run is.
      if (number < 1000) number = number * 10 + std::uint32_t(text[read] - '0');
      ++read;
    }
    // Decoded bytes never overtake the text still to read: each took at least two characters.
    text[write++] = number >= 256 ? '\0' : char(number);
    // Ends the text after each decoded byte, so the result is terminated wherever decoding stops.
    // After "/97" in "/97/44", the NUL goes to index 1 while reading continues at 3.
    if (write < size) text[write] = '\0';
  }
}

// --- Preferences ------------------------------------------------------------------------------

bool CBaseControl::SetValueToPreference() {
  if (!accessInfo_ || !accessInfo_->prefKey) return true;
  if (!value_) return false;
  // One byte more than the form needs, so the text always ends in a NUL.
  char text[kPreferenceBufferSize + 1] = {};
  if (!ConvertToPreferenceString(text)) return false;
  CFRef<CFStringRef> value(CFStringCreateWithCString(text, kCFStringEncodingUTF8));
  if (!value || !ownerPanel_) return false;
  CFRef<CFMutableStringRef> key;
  if (!CreateKeyWithCurrentPrinter(accessInfo_->prefKey, ownerPanel_->GetCurrentPrinterString(), key.out()))
    return false;
  const CFStringRef user = PreferenceUserOf(accessInfo_->scope);
  if (secret_) {
    if (!CredentialStoreSetText(key.get(), value.get(), user)) return false;
    // A password an earlier version left in the preference store in the clear goes once the
    // credential store holds the current one.
    CFRef<CFTypeRef> legacy(
        CFPreferencesCopyValue(key.get(), kCFPreferencesAnyApplication, user, kCFPreferencesCurrentHost));
    if (legacy) {
      CFPreferencesSetValue(key.get(), nullptr, kCFPreferencesAnyApplication, user, kCFPreferencesCurrentHost);
      CFPreferencesSynchronize(kCFPreferencesAnyApplication, user, kCFPreferencesCurrentHost);
    }
    return true;
  }
  CFPreferencesSetValue(key.get(), value.get(), kCFPreferencesAnyApplication, user, kCFPreferencesCurrentHost);
  return CFPreferencesSynchronize(kCFPreferencesAnyApplication, user, kCFPreferencesCurrentHost);
}

CFTypeRef CBaseControl::CopyRememberedValue() const {
  if (!accessInfo_ || !accessInfo_->prefKey || !ownerPanel_) return nullptr;
  CFRef<CFMutableStringRef> key;
  if (!CreateKeyWithCurrentPrinter(accessInfo_->prefKey, ownerPanel_->GetCurrentPrinterString(), key.out()))
    return nullptr;
  const CFStringRef user = PreferenceUserOf(accessInfo_->scope);
  CFRef<CFTypeRef> value;
  if (secret_) value.reset(CredentialStoreCopyText(key.get(), user));
  if (!value)
    value.reset(CFPreferencesCopyValue(key.get(), kCFPreferencesAnyApplication, user, kCFPreferencesCurrentHost));
  return value.release();
}

bool CBaseControl::GetValueToPreference() {
  if (!accessInfo_ || !accessInfo_->prefKey) return true;
  if (!value_ || !ownerPanel_) return false;
  CFRef<CFTypeRef> value;
  if (heldValue_) {
    value = std::move(*heldValue_);
    heldValue_.reset();
  } else {
    value.reset(CopyRememberedValue());
  }
  if (!value || CFGetTypeID(value.get()) != CFStringGetTypeID()) return false;
  char text[kPreferenceBufferSize] = {};
  if (!CFStringGetCString(static_cast<CFStringRef>(value.get()), text, sizeof text, kCFStringEncodingUTF8))
    return false;
  return ConvertFromPreferenceString(text);
}

// --- Defaults and value copies ----------------------------------------------------------------

void CBaseControl::CopyValueBlock(unsigned char* buffer, const void* block, std::int32_t size) {
  // The caller must keep size within the allocation; it is not compared with it here.
  if (!value_ || !buffer || !block || size <= 0) return;
  std::memcpy(buffer, block, std::size_t(size));
}

bool CBaseControl::SetControlValueToDefault() {
  CopyValueBlock(value_.get(), GetDefaultDataBlk(), GetDefaultDataSize());
  return true;
}

bool CBaseControl::SetUIValueToDefault() {
  CopyValueBlock(uiValue_.get(), GetDefaultDataBlk(), GetDefaultDataSize());
  return true;
}

bool CBaseControl::SetUIValueToIniData() {
  CopyValueBlock(uiValue_.get(), GetIniDataBlk(), GetIniDataSize());
  return true;
}

// Passes the default to the screen without copying it into either buffer itself. The answer of
// SetExternalValueToUI is ignored, so the control is redrawn and true returned even when that
// reports false.
bool CBaseControl::SetDefaultValueToUI() {
  const void* block = GetDefaultDataBlk();
  if (value_ && block) {
    SetExternalValueToUI(block, GetDefaultDataSize());
    if (controlRef_) Draw1Control(controlRef_);
  }
  return true;
}

bool CBaseControl::SetValueFromUIToControl() {
  if (value_ && uiValue_ && dataSize_ > 0) std::memcpy(value_.get(), uiValue_.get(), std::size_t(dataSize_));
  return true;
}

// --- Counted enabling and showing -------------------------------------------------------------

void CBaseControl::Disable() {
  // Counting goes on without a screen control. Two Disable calls give 2, the first Enable leaves 1
  // and the control inactive, and the second reaches 0 and activates it.
  if (++disableCount_ != 0 && controlRef_) DeactivateControl(controlRef_);
}

void CBaseControl::Enable() {
  // Only an exact 0 activates, so one source's release cannot undo another's request.
  if (--disableCount_ == 0 && controlRef_) ActivateControl(controlRef_);
}

void CBaseControl::Hide() {
  if (++hideCount_ != 0 && controlRef_) HideControl(controlRef_);
}

void CBaseControl::Show() {
  if (--hideCount_ == 0 && controlRef_) ShowControl(controlRef_);
}

OSStatus CBaseControl::ResetStatus() {
  // Requests still outstanding are forgotten: an Enable that answers a Disable from before the
  // reset takes the count to -1.
  disableCount_ = 0;
  hideCount_ = 0;
  if (controlRef_) ActivateControl(controlRef_);
  return 0;
}

void CBaseControl::PPDCtrlShow() {
  if (controlRef_) ShowControl(controlRef_);
}

void CBaseControl::PPDCtrlHide() {
  if (controlRef_) HideControl(controlRef_);
}

// --- Events -----------------------------------------------------------------------------------

void CBaseControl::RunConstraintPasses() {
  // The disable pass has to come last. The choice controls detect a change by comparing the screen
  // with the UI value, and a popup's disable pass takes over the new value; run earlier, it would
  // leave the hide pass no difference to act on.
  DoControlUpdateConstrain();
  DoSelfUpdate();
  DoControlHideConstrain();
  DoControlConstrain();
}

bool CBaseControl::UIEventHandler() {
  RunConstraintPasses();
  return true;
}

bool CBaseControl::SimulationUIEventHandler() {
  RunConstraintPasses();
  return true;
}

// --- The rest of the base behaviour -----------------------------------------------------------

bool CBaseControl::SetControlValueToUI() { return true; }
bool CBaseControl::TerminateCtrl() { return true; }
bool CBaseControl::SetControlData(void*) { return true; }
OSStatus CBaseControl::GetSummaryText(CFMutableArrayRef, CFMutableArrayRef) { return 0; }
OSStatus CBaseControl::Open(unsigned long) { return 0; }
OSStatus CBaseControl::Close(unsigned long) { return 0; }
OSStatus CBaseControl::DoControlConstrain() { return 0; }
OSStatus CBaseControl::DoControlHideConstrain() { return 0; }
OSStatus CBaseControl::DoSelfUpdate() { return 0; }
bool CBaseControl::SetExternalValueToUI(const void*, std::int32_t) { return true; }
bool CBaseControl::GetValueToPreset() { return false; }
OSStatus CBaseControl::ConstrainPanelControlFromPPD(ppd_file_t*) { return 0; }
OSStatus CBaseControl::UpdateConflictsPanelControlFromPPD(ppd_file_t*) { return 0; }
// With a null block and size 0, CopyValueBlock copies nothing, so setting defaults leaves the
// buffers alone and still succeeds.
const void* CBaseControl::GetDefaultDataBlk() { return nullptr; }
std::int32_t CBaseControl::GetDefaultDataSize() { return 0; }
const void* CBaseControl::GetIniDataBlk() { return nullptr; }
std::int32_t CBaseControl::GetIniDataSize() { return 0; }
std::int32_t CBaseControl::GetDataBlkSize() { return dataSize_; }
// These three failures stop the ticket and preference functions before they write or accept a
// value.
bool CBaseControl::ConvertToTickectData(char*) { return false; }
bool CBaseControl::ConvertFromPreferenceString(const char*) { return false; }
bool CBaseControl::ConvertToPreferenceString(char*) { return false; }
OSStatus CBaseControl::Update() { return 0; }
std::int32_t CBaseControl::GetCurrentControlArrayNumber() { return 0; }
void* CBaseControl::GetValueFromUI() { return nullptr; }
void* CBaseControl::GetValueFromControl() { return nullptr; }
bool CBaseControl::InvalidateData() { return true; }
bool CBaseControl::PreInvalidateData() { return true; }
