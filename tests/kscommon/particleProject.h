// Test fixture for the game particle classes: a new game with helpers that
// make a particle container under the game object and particles under it.
#pragma once

#include "datastruct/datagrp.h"
#include "datastruct/objecthandle.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"

class TParticleProject {
 public:
  TObjectHandle NewContainer(int leadSeconds = 0) {
    TObjectHandle container =
        project.CreateObject(eParticleContainers, project.GetGameObject(), xmlname::GameParticleContainerLinks);
    container.SetInt(xmlname::ParticleContainerLeadTime, leadSeconds, kWriteOnChange);
    return container;
  }
  // A particle of the container with its new-object defaults.
  TObjectHandle NewParticle(const TObjectHandle& container) {
    return project.CreateObject(eParticles, container, xmlname::ParticleContainerParticles);
  }

  TKestrovaneGame project;
};
