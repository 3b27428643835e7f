// The walk over a parsed XML project document: a small state machine over
// the elements that checks the root, reads the game object, finds each
// table, creates or finds each object and sets every field from its
// attribute or element. Used by TXMLProjectReader only; its error line
// also serves what is found wrong with a walked document after the walk
// (the parents a savegame's state would build).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datastruct/valuetypes.h"
#include "datastruct/xmlNameLookup.h"
#include "datastruct/xmlPassedOver.h"

namespace rapidxml {
template <class Ch>
class xml_node;
}

class TKestrovane;
class TKestrovaneObject;
class TSavegameLinkCheck;
class TProgressEventHandler;
class TTable;
class TTypeGroup;
class TFieldDescriptor;
class TXMLDocument;

// The state of one walk.
struct TXMLReadState {
  int state = 0;
  TKestrovane* registry = nullptr;
  bool savegame = false;
  int rootId = 0;
  int mode = 2;
  int* storedVersion = nullptr;
  // Whether the root warns of a format newer than the registry's: once per
  // load of a stream.
  bool warnNewerFormat = true;
  TProgressEventHandler* progressHandler = nullptr;

  TKestrovaneObject* object = nullptr;
  // A savegame's trial walk judges every link the state sets, also those
  // of objects that the trial project does not hold (savegameLinkCheck.h);
  // `linkHolder` is the object whose fields follow.
  TSavegameLinkCheck* linkCheck = nullptr;
  // A savegame's walk into the running game: an object of the state that
  // it lacks in a table that is not savegame state alone (one the saving
  // run made in play) is made, in its id's place, as a KBIN state's load
  // makes it.
  bool makesLackingObjects = false;
  TObjectId linkHolder;
  // Whether the check refused a link of the open links field.
  bool linkRefused = false;
  TTable* table = nullptr;
  TTypeGroup* typeGroup = nullptr;
  bool skip = false;
  // Set by every error; the answer of a strict read.
  bool failed = false;
  // The project load of the player (pre-load and full load) passes over
  // what it does not know, so that a project of a newer editor still
  // starts: its errors are logged, and only a root that is no project
  // (fatal) fails it.
  bool tolerant = false;
  bool fatal = false;
  int tableCounter = -1;
  int tableElementId = -1;
  int objectElementId = -1;
  int fieldElementId = -1;
  int fieldKind = -1;
  void* fieldAddress = nullptr;
  int spriteElementId = -1;
  TSprite* currentSprite = nullptr;

  // The items of the open list field, collected and then copied into the
  // field at its end; kept for the walk so most items allocate nothing.
  TVRect rects;
  TVSprite sprites;
  TVPoint points;
  TVString strings;
  TVInt ints;
  TVFloat floats;
  TLinks links;
  TVText texts;
};

// The walk's error line: "Error reading project file. <what> [<stream>,
// line <line>]", so a broken document can be found and mended.
std::string XMLProjectErrorLine(std::string_view what, std::string_view source, long line);

class TXMLProjectWalk {
 public:
  // The document names the lines of messages.
  TXMLProjectWalk(TXMLReadState& state, const TXMLDocument& document, const std::string& source);

  void ParseNodes(rapidxml::xml_node<char>* node, int depth);

 private:
  using TNode = rapidxml::xml_node<char>;

  // Logs with the walk's prefix and the place; sets failed. Each format is
  // a kind of fault, held to the document's repeat limit.
  void Fail(const TNode* node, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // Logs an attribute or field element that the object's schema does not
  // know, once per name for the walks of the document, with the place of
  // its first use; past the first few names, counts it.
  void PassOver(const TNode* node, const char* what, std::string_view name);
  int LineOf(const TNode* node) const;
  int NodeId(const TNode* node) const;

  // False: the rest of this level is not walked.
  bool Start(TNode* node, int id);
  void End(TNode* node, int id);

  bool StartRoot(TNode* node, int id);
  void StartGameObject(TNode* node, int id);
  void StartTable(TNode* node, int id);
  void StartObject(TNode* node, int id);
  void StartField(TNode* node, int id);
  void StartItem(TNode* node, int id);
  void JudgeSingleLink(TNode* node, const TLink& link);
  void JudgeListLink(TNode* node, const TLink& link);
  void ReadFieldAttributes(TNode* node);
  // A savegame sets only savegame state: project fields named in one are
  // read past.
  bool IsReadHere(const TFieldDescriptor& field) const;
  void SendProgress(int tableId);

  void FinishList(TNode* node);
  void SetSingleLink(TNode* node);
  void RegisterLink(const TLink& link);
  void ForgetLink(const TLink& link);
  bool GameObjectReadAgain() const;

  TXMLReadState& s_;
  TXMLNameLookup names_;
  const TXMLDocument& document_;
  const std::string& source_;
  TXMLPassedOver& said_;
};
