// The data store's test project (testproject.h) with savegame link rules,
// for the tests of the judge, the state's check and the load's fix-ups: a
// scene's hero is an object or a scene, its references and single object
// objects, the objects of scenes and the children of objects are owned
// objects, an object's target one that the game makes anew after a load,
// an active object copies an object; other fields keep to their declared
// tables and hold no parent links.
#pragma once

#include "datastruct/savegameLinkJudge.h"
#include "testproject.h"

namespace testproject {

class TRuledProject : public TTestProject {
 public:
  const TSavegameLinkRules& GetSavegameLinkRules() const override {
    static const TSavegameLinkRule rules[] = {
        {kSceneHero, {kObjects, kScenes}},
        {kSceneObjects, {kObjects}, TParentLinks::kAlways},
        {kSceneRefs, {kObjects}},
        {kSceneOwnedOne, {kObjects}},
        {kObjectChildren, {kObjects}, TParentLinks::kAlways},
        {kObjectTarget, {kObjects}, TParentLinks::kMadeAgain},
        {kActiveSource, {kObjects}},
    };
    static const TSavegameLinkRules ruled(rules);
    return ruled;
  }
};

inline const TFieldDescriptor& SceneField(int id) { return SceneGroup().GetTypeData(id); }
inline const TFieldDescriptor& ObjectField(int id) { return ObjectGroup().GetTypeData(id); }

}  // namespace testproject
