#pragma once

#include <cstddef>

namespace lorvane::cli {

/// Prepares the process heap for the trees and texts that `input_bytes` of input will grow
/// into: for a large input, the heap is extended once by a generous margin that asks the
/// kernel for transparent huge pages, blocks up to 32 MB come from that heap instead of
/// separate mappings, and freed memory stays for reuse instead of going back to the system.
/// It is meant for machines where the first touch of fresh memory is slow. On the 8-core,
/// 24 GiB Firecracker VM that runs these builds and CI, touching a 1 GiB `malloc` page by
/// page costs 0.35 ms per MB where the host still backs that memory, and 1.3 to 3.9 ms per
/// MB (mostly 2.5 to 3.5) where the host must back it anew, as after the VM left it idle.
/// Huge pages cut the faults forty-fold there but not that cost, which is paid per byte:
/// on the 50 MB source (medians of nine interleaved runs, three sessions on that VM) `parse`
/// takes 0.49-0.60 s with it and 0.49-0.58 s without, `build` with both JSON files
/// 1.53-1.82 s with it and 1.38-1.52 s without (peak +48 MB); after 15 s idle before each
/// run, `parse` 0.77-1.03 s against 0.60-0.72 s, `build` 2.12-2.28 s against 1.74-1.89 s.
/// Does nothing for small inputs (a start-up must not pay for a huge page) or where the
/// heap cannot be extended. The program calls it once, before the subcommand reads its
/// first file; it never fails.
void prepare_heap_for_input(std::size_t input_bytes);

}  // namespace lorvane::cli
