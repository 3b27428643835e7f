// TArgValue: the one tagged value of the scripting side. Every parsed command
// argument and flag, every command result and every argument and result of a
// script-function call is one. It owns its payload, turns a few kinds into
// others (floats into ints, texts naming objects into object links) and puts
// itself on the Lua stack. TArgText is the text record scripts see as
// {text=, sound=, language=}.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "baselib/geometry.h"
#include "baselib/sprite.h"
#include "baselib/utf8string.h"
#include "datastruct/objecthandle.h"

struct lua_State;

struct TArgText {
  TUtf8String text;
  TUtf8String sound;  // path of the spoken file
  int language = -1;  // language id; -1 none
};

// Kind codes, shared with the declared command syntax (where kAny is allowed
// too; no value ever has it).
enum TArgKind : int {
  kArgNone = 0,
  kArgBool = 1,
  kArgInt = 2,
  kArgFloat = 3,
  kArgPoint = 4,
  kArgRect = 5,
  kArgString = 6,
  kArgPath = 7,
  kArgSprite = 8,
  kArgLink = 9,
  kArgText = 10,
  kArgIntList = 11,
  kArgFloatList = 12,
  kArgPointList = 13,
  kArgRectList = 14,
  kArgStringList = 15,
  kArgPathList = 16,
  kArgSpriteList = 17,
  kArgLinkList = 18,
  kArgTextList = 19,
  kArgAny = 20,
};

// The prefix scripts put before project-relative paths.
inline constexpr const char* kKesPathPrefix = "kespath:";

class TArgValue {
 public:
  TArgValue() = default;
  TArgValue(const TArgValue& other) { Assign(other); }
  TArgValue& operator=(const TArgValue& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  TArgValue(TArgValue&&) noexcept = default;
  TArgValue& operator=(TArgValue&&) noexcept = default;
  ~TArgValue() = default;

  int GetKind() const { return kind_; }
  // Frees the payload; kind none.
  void Clear();
  // Declares a kind with its neutral value (false, 0, 0.0, a zero point or
  // rectangle) or, for every kind held by pointer, no payload at all; callers
  // of script functions declare the results they expect so. 0 and codes of
  // 20 and above give kind none.
  void SetKind(int kind);
  void Assign(const TArgValue& other);

  void SetBool(bool value);
  void SetInt(int value);
  void SetFloat(double value);
  void SetPoint(const TPoint& value);
  void SetRect(const TRect& value);
  void SetString(const std::string& value);
  // A leading "kespath:" is dropped.
  void SetPath(const std::string& value);
  void SetSprite(const TSprite& value);
  void SetLink(const TObjectHandle& value);
  void SetObject(TKestrovaneObject* object) { SetLink(TObjectHandle(object)); }
  void SetText(const TArgText& value);
  void SetIntList(const std::vector<int>& list);
  void SetFloatList(const std::vector<float>& list);
  void SetPointList(const std::vector<TPoint>& list);
  void SetRectList(const std::vector<TRect>& list);
  void SetStringList(const std::vector<TUtf8String>& list);
  // Stored as given: a prefix stays (unlike AddPath).
  void SetPathList(const std::vector<TUtf8String>& list);
  void SetSpriteList(const std::vector<TSprite>& list);
  void SetLinkList(const TObjectList& list);
  void SetTextList(const std::vector<TArgText>& list);

  // Each turns the value into its list kind first (dropping another payload)
  // and appends one element.
  void AddInt(int value);
  void AddFloat(float value);
  void AddPoint(const TPoint& value);
  void AddRect(const TRect& value);
  void AddString(const std::string& value);
  // A leading "kespath:" is dropped.
  void AddPath(const std::string& value);
  void AddSprite(const TSprite& value);
  void AddLink(const TObjectHandle& value);

  // The payload when the value has that kind, else a fixed neutral answer.
  bool GetBool() const;
  int GetInt() const;
  // The stored double rounded to single precision.
  float GetFloat() const;
  // (-1, -1) for another kind.
  TPoint GetPoint() const;
  TRect GetRect() const;
  const std::string& GetString() const;
  const std::string& GetPath() const;
  const TSprite& GetSprite() const;
  // A static empty handle for another kind.
  const TObjectHandle& GetLink() const;
  const TArgText& GetText() const;
  const std::vector<int>& GetIntList() const;
  const std::vector<float>& GetFloatList() const;
  const std::vector<TPoint>& GetPointList() const;
  const std::vector<TRect>& GetRectList() const;
  const std::vector<TUtf8String>& GetStringList() const;
  const std::vector<TUtf8String>& GetPathList() const;
  const std::vector<TSprite>& GetSpriteList() const;
  const TObjectList& GetLinkList() const;
  const std::vector<TArgText>& GetTextList() const;

  // True when the value now has the target kind; otherwise it is unchanged.
  // A float truncates toward zero.
  bool ToInt();
  // A float list truncates each element; none becomes an empty list.
  bool ToIntList();
  // None gives an empty link; a string names an object by path or by
  // "(table,id)", "(-2,-2)" being the any object and "" no object.
  bool ToLink();
  // A string list whose every element names an object; none gives an empty list.
  bool ToLinkList();

  // Pushes exactly one Lua value, or nothing for kind none and for a kind
  // that was only declared (no payload).
  void PushToLua(lua_State* L) const;

 private:
  using TPayload = std::variant<std::monostate, bool, int, double, TPoint, TRect, std::string, TSprite,
                                TObjectHandle, TArgText, std::vector<int>, std::vector<float>, std::vector<TPoint>,
                                std::vector<TRect>, std::vector<TUtf8String>, std::vector<TSprite>, TObjectList,
                                std::vector<TArgText>>;

  template <class T>
  const T* Payload(int kind) const {
    return kind_ == kind ? std::get_if<T>(&payload_) : nullptr;
  }
  // The list of that kind, made (empty) when the value has another kind.
  template <class T>
  std::vector<T>& ListFor(int kind);
  void Set(int kind, TPayload payload) {
    kind_ = kind;
    payload_ = std::move(payload);
  }

  int kind_ = kArgNone;
  TPayload payload_;
};

// The result of the script command being run; kind none when it has none.
TArgValue& LastCommandResult();
