// The voice command queue and the token console commands.
#include "audio/voice/voice_commands.h"

#include <climits>
#include <cstdlib>

#include "baselib/codepage.h"
#include "baselib/command.h"
#include "baselib/cvar.h"

BLCVar zq_voicecamctrl("zq_voicecamctrl", false);

// ---------------------------------------------------------------------------------------------
// The queue

EVoiceCommands::~EVoiceCommands() {
  mDepth = 0;
  Clear();
  DeleteRetired();
}

void EVoiceCommands::QueueCommand(EVoiceToken* token) {
  if (token == nullptr) return;
  ++mDepth;
  if (token->GetQueuePolicy(*this) == VR_RESTART) Clear();
  mQueue.AddTail(token);
  Advance(token);
  if (--mDepth == 0) DeleteRetired();
}

void EVoiceCommands::QueueCommandFirst(EVoiceToken* token) {
  if (token == nullptr) return;
  ++mDepth;
  mQueue.AddHead(token);
  Advance(token);
  if (--mDepth == 0) DeleteRetired();
}

void EVoiceCommands::Advance(EVoiceToken* token) {
  VoiceResult result = token->OnQueued(*this);
  if (result == VR_INCOMPLETE) {
    // The word may have ended the sentence itself (a word it queued was rejected).
    if (mQueue.IsEmpty()) return;
    result = mQueue.GetHead()->mValue->Execute(*this);
  }
  if (result == VR_DONE || result == VR_REJECTED) Clear();
}

void EVoiceCommands::Clear() {
  // A token whose OnQueued or Execute is still running must outlive its call: while a queue call
  // runs, emptied tokens wait until the outermost one returns.
  while (auto* node = mQueue.GetHead()) {
    EVoiceToken* token = node->mValue;
    mQueue.RemoveNode(node);
    if (mDepth > 0)
      mRetired.AddTail(token);
    else
      delete token;
  }
}

void EVoiceCommands::DeleteRetired() {
  while (auto* node = mRetired.GetHead()) {
    EVoiceToken* token = node->mValue;
    mRetired.RemoveNode(node);
    delete token;  // a VC_SENDTO word's destructor may call out; the token is no longer listed
  }
}

EVoiceToken* EVoiceCommands::GetToken(int index) const {
  if (index < 0) return nullptr;
  auto* node = mQueue.GetHead();
  for (int i = 0; node != nullptr && i < index; ++i) node = node->GetNext();
  return node != nullptr ? node->mValue : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Sample names

BLWString VoiceSpeechSampleUrl(int sample) {
  const BLString name = sample >= 1 && sample <= 9
                            ? BLString::FromFormat("mod:Audio/FX/voices/Speech/speech%02d.wav", sample)
                            : BLString::FromFormat("mod:Audio/FX/voices/Speech/speech%d.wav", sample);
  return BLWString(name.GetText());
}

BLWString VoiceCallSampleUrl(int gender, int call) {
  static constexpr const char* kFolders[] = {"Man", "Woman", "Kid", "Animal", "noGender"};
  const char* folder = gender >= 0 && gender < 5 ? kFolders[gender] : kFolders[0];
  return BLWString(BLString::FromFormat("mod:Audio/FX/voices/Speech/%s/call%d.wav", folder, call).GetText());
}

// ---------------------------------------------------------------------------------------------
// The token commands

namespace {

// The C library's decimal conversion: leading digits after blanks and a sign, 0 when there are
// none; values beyond the int range are held at its ends.
int ReadNumber(const char* text) {
  const long value = std::strtol(text != nullptr ? text : "", nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

void Queue(EVoiceToken* token) {
  if (EVoiceCommands* queue = EVoiceCommands::Get()) {
    queue->QueueCommand(token);
  } else {
    delete token;
  }
}

void QueueWord(int32_t command) { Queue(new EVoiceCommandToken(command)); }

bool CmdSelectToken(const BLString& args) {
  QueueWord(VC_SELECT);
  Queue(new EVoiceNumberToken(ReadNumber(args)));
  return true;
}

bool CmdSwitchToken(const BLString& args) {
  static constexpr struct {
    const char* name;
    int32_t command;
  } kDepartments[] = {{"fire", VC_SWITCH_FIRE},
                      {"pol", VC_SWITCH_POLICE},
                      {"amb", VC_SWITCH_AMBULANCE},
                      {"tec", VC_SWITCH_TEC},
                      {"close", VC_CLOSE}};
  for (const auto& department : kDepartments) {
    if (BLAnsiCompareNoCase(args.GetText(), department.name) == 0) {
      QueueWord(department.command);
      break;
    }
  }
  return true;
}

// "c12": the letter's column value (its character code minus that of "a") and the row from the
// second and third characters.
bool CmdPosToken(const BLString& args) {
  const char* text = args.GetText();
  const int column = static_cast<int>(static_cast<unsigned char>(text[0])) - 'a';
  char row[3] = {0, 0, 0};
  if (text[0] != '\0') {
    row[0] = text[1];
    if (text[1] != '\0') row[1] = text[2];
  }
  Queue(new EVoiceLetterToken(column));
  Queue(new EVoiceNumberToken(ReadNumber(row)));
  return true;
}

bool CmdCamPosToken(const BLString& args) {
  const int position = ReadNumber(args);
  Queue(new EVoiceCamPosToken(position >= 1 && position <= 3 ? position : 0));
  return true;
}

// The commands that queue one token of the number in their argument.
template <class Token>
bool CmdNumberToken(const BLString& args) {
  Queue(new Token(ReadNumber(args)));
  return true;
}

// The commands that queue one command word and take no argument.
template <int32_t Command>
bool CmdWord(const BLString& /*args*/) {
  QueueWord(Command);
  return true;
}

BLConsoleCommand gSelectToken("selecttoken", &CmdSelectToken);
BLConsoleCommand gGoHomeToken("gohometoken", &CmdWord<VC_GOHOME>);
BLConsoleCommand gEmptyCarToken("emptycartoken", &CmdWord<VC_EMPTYCAR>);
BLConsoleCommand gSwitchToken("switchtoken", &CmdSwitchToken);
BLConsoleCommand gQuitToken("quittoken", &CmdWord<VC_QUIT>);
BLConsoleCommand gVehicleToken("vehicletoken", &CmdNumberToken<EVoiceVehicleToken>);
BLConsoleCommand gSendToken("sendtoken", &CmdWord<VC_SEND>);
BLConsoleCommand gSendToToken("sendtotoken", &CmdWord<VC_SENDTO>);
BLConsoleCommand gPosToken("postoken", &CmdPosToken);
BLConsoleCommand gCrewToken("crewtoken", &CmdNumberToken<EVoiceCrewToken>);
BLConsoleCommand gAddCrewToken("addcrewtoken", &CmdWord<VC_ADDCREW>);
BLConsoleCommand gRemoveCrewToken("removecrewtoken", &CmdWord<VC_REMOVECREW>);
BLConsoleCommand gAddVehicleToken("addvehicletoken", &CmdWord<VC_ADDVEHICLE>);
BLConsoleCommand gRemoveVehicleToken("removevehicletoken", &CmdWord<VC_REMOVEVEHICLE>);
BLConsoleCommand gLocToken("loctoken", &CmdNumberToken<EVoiceLocationToken>);
BLConsoleCommand gBriefingToken("briefingtoken", &CmdWord<VC_BRIEFING>);
BLConsoleCommand gObjectivesToken("objectivestoken", &CmdWord<VC_OBJECTIVES>);
BLConsoleCommand gMapToken("maptoken", &CmdWord<VC_MAP>);
BLConsoleCommand gTipsToken("tipstoken", &CmdWord<VC_TIPS>);
BLConsoleCommand gQuestToken("questtoken", &CmdWord<VC_QUEST>);
BLConsoleCommand gMainMenuToken("mainmenutoken", &CmdWord<VC_MAINMENU>);
BLConsoleCommand gCameraToken("cameratoken", &CmdWord<VC_CAMERA>);
BLConsoleCommand gCamPosToken("campostoken", &CmdCamPosToken);
BLConsoleCommand gSetToken("settoken", &CmdWord<VC_SET>);
BLConsoleCommand gDeleteToken("deletetoken", &CmdWord<VC_DELETE>);

}  // namespace
