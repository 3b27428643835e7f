// Typed accessors of the tables whose objects need no operations of their
// own: each only wraps the object's handle, so callers can say which table
// an object belongs to.
#pragma once

#include "kstables/kesObjRef.h"

class TTInterfaceClass : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};

class TTFont : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};

class TTCursor : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};

class TTAnimationFrame : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};

class TTOutfit : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};

class TTModel : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};

class TTParticleContainer : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};

class TTParticle : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};

class TTCommentSet : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};

class TTCommentSetEntry : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};

class TTWaySystem : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};

class TTActionArea : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};

class TTAreaAction : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};

class TTScript : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};

class TTScriptVariable : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};

class TTLoading : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;
};
