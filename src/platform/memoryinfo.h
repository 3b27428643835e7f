// Memory figures of the running process, read from /proc.
#pragma once

#include <cstdint>
#include <string_view>

// An estimate of the largest block the process could still reserve in one
// piece: the largest gap of its user address space, capped by the memory the
// system has available and by the address-space limit. 0 when unknown.
uint64_t GetLargestFreeMemoryBlock();

// The largest unmapped stretch below addressTop between the ranges of a
// /proc/<pid>/maps text (ranges in ascending order, as the kernel lists them).
uint64_t LargestGapInMaps(std::string_view maps, uint64_t addressTop);
// The sum of the mapped ranges of such a text.
uint64_t MappedBytesInMaps(std::string_view maps);
// The "MemAvailable" plus "SwapFree" figures of a /proc/meminfo text, in
// bytes; 0 when neither is there.
uint64_t AvailableBytesInMeminfo(std::string_view meminfo);

// The process's private memory in bytes: its anonymous pages, resident
// ("RssAnon") or swapped out ("VmSwap"), as the kernel counts them in
// /proc/self/status; the memory no other process shares. 0 when unknown.
uint64_t GetPrivateMemoryBytes();
// The same figure from a /proc/<pid>/status text.
uint64_t PrivateBytesInStatus(std::string_view status);
