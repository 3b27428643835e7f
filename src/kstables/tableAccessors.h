// Typed accessors of the tables whose objects need no operations of their
// own: each only wraps the object's handle, so callers can say which table
// an object belongs to.
#pragma once

#include "kstables/kesObjRef.h"

#define KS_PLAIN_ACCESSOR(Name)      \
  class Name : public TKesObjRef {   \
   public:                           \
    using TKesObjRef::TKesObjRef;    \
  }

KS_PLAIN_ACCESSOR(TTInterfaceClass);
KS_PLAIN_ACCESSOR(TTFont);
KS_PLAIN_ACCESSOR(TTCursor);
KS_PLAIN_ACCESSOR(TTAnimationFrame);
KS_PLAIN_ACCESSOR(TTOutfit);
KS_PLAIN_ACCESSOR(TTModel);
KS_PLAIN_ACCESSOR(TTParticleContainer);
KS_PLAIN_ACCESSOR(TTParticle);
KS_PLAIN_ACCESSOR(TTCommentSet);
KS_PLAIN_ACCESSOR(TTCommentSetEntry);
KS_PLAIN_ACCESSOR(TTWaySystem);
KS_PLAIN_ACCESSOR(TTActionArea);
KS_PLAIN_ACCESSOR(TTAreaAction);
KS_PLAIN_ACCESSOR(TTScript);
KS_PLAIN_ACCESSOR(TTScriptVariable);
KS_PLAIN_ACCESSOR(TTLoading);

#undef KS_PLAIN_ACCESSOR
