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

  // A particle emitting one particle a tick that lives for ever and moves
  // up at a steady speed (world units per tick), with nothing slowing it.
  TObjectHandle SteadyParticle(const TObjectHandle& container, float speed) {
    using namespace xmlname;
    TObjectHandle particle = NewParticle(container);
    particle.SetFloat(ParticlePerTime, 1, kWriteOnChange);
    particle.SetInt(ParticleMinLife, 100000, kWriteOnChange);
    particle.SetInt(ParticleMaxLife, 100000, kWriteOnChange);
    particle.SetFloat(ParticleMinVelocity, speed, kWriteOnChange);
    particle.SetFloat(ParticleMaxVelocity, speed, kWriteOnChange);
    particle.SetFloat(ParticleForceBlend, 1, kWriteOnChange);
    particle.SetInt(ParticlePhiX, 0, kWriteOnChange);
    particle.SetInt(ParticlePhiY, 0, kWriteOnChange);
    return particle;
  }

  TKestrovaneGame project;
};
