// rapidxml as every unit of ours includes it. The sizes of its node pools
// are part of its document type, so they are set here, once for every
// includer. They are small so that the pool asks its allocation callback
// for memory every few dozen nodes: the callback is where a parse is held
// to its bounds (xmlDocument.cpp), the tree's bytes and the stack that the
// parse's descent takes.
#pragma once

#ifdef RAPIDXML_HPP_INCLUDED
#error "rapidxml is included through datastruct/xmlParser.h only, so that every includer sees the same pool sizes"
#endif

// A node takes 96 bytes and an attribute 56: a block of 4 KiB holds 42
// nodes, so the parse descends at most 42 levels between two calls of the
// callback.
#define RAPIDXML_STATIC_POOL_SIZE (4 * 1024)
#define RAPIDXML_DYNAMIC_POOL_SIZE (4 * 1024)

#include <rapidxml/rapidxml.hpp>
