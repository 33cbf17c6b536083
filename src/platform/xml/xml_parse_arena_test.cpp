/*
 * Pieces cut from an arena are filled with a pattern made from a seed and read back after later
 * allocations, moves and frees, so that an overlap or a lost copy shows as a wrong byte. The last
 * test instead loads one XML text on four threads at once and compares a one-line dump of each
 * tree with that of a load made alone beforehand. Pieces that went to the system are freed by
 * hand, since the arena's destructor gives back only its blocks.
 */
#include "platform/xml/xml_parse_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/text.h"
#include "platform/xml/xml_document.h"
#include "platform/xml/xml_source_testing.h"

namespace platform {
namespace {

// A piece filled with bytes that tell it apart from any other.
void Fill(void* piece, std::size_t size, int seed) {
  auto* bytes = static_cast<unsigned char*>(piece);
  // The sum wraps to a byte, so seeds 256 apart give the same pattern; neighbouring seeds differ
  // by 31 at every offset.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(seed * 31 + i);
}
bool Holds(const void* piece, std::size_t size, int seed) {
  const auto* bytes = static_cast<const unsigned char*>(piece);
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != static_cast<unsigned char>(seed * 31 + i)) return false;
  }
  return true;
}
bool Aligned(const void* piece) {
  return reinterpret_cast<std::uintptr_t>(piece) % alignof(std::max_align_t) == 0;
}

TEST(ParseArenaTest, PiecesStayIntactAsTheArenaGrowsPastItsBlocks) {
  ParseArena arena;
  struct Piece {
    void* at;
    std::size_t size;
  };
  std::vector<Piece> pieces;
  // Small and large pieces, well past the first block and then the second.
  for (int i = 0; i < 400; ++i) {
    // Every fiftieth piece is one byte too large for the blocks and comes from the system; the
    // others take 2 to 300 bytes.
    const std::size_t size = i % 50 == 0 ? ParseArena::kLargestPiece + 1 : 1 + i % 300;
    void* at = arena.Allocate(size);
    ASSERT_NE(at, nullptr);
    EXPECT_TRUE(Aligned(at)) << i;
    Fill(at, size, i);
    pieces.push_back({at, size});
  }
  EXPECT_GT(arena.BlockBytes(), ParseArena::kFirstBlock);
  // Read back only after the last allocation, so that a later piece written over an earlier one is
  // noticed.
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_TRUE(Holds(pieces[i].at, pieces[i].size, static_cast<int>(i))) << i;
  }
  for (const Piece& piece : pieces) ParseArena::Free(piece.at);
}

TEST(ParseArenaTest, ReallocationKeepsTheBytesWhereverThePieceGoes) {
  ParseArena arena;
  void* earlier = arena.Allocate(100);
  Fill(earlier, 100, 1);
  void* last = arena.Allocate(100);
  Fill(last, 100, 2);

  void* grown = ParseArena::Reallocate(last, 1000);  // the last piece: in place
  EXPECT_EQ(grown, last);
  EXPECT_TRUE(Holds(grown, 100, 2));

  void* moved = ParseArena::Reallocate(earlier, 200);  // not the last: moves
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved, earlier);
  EXPECT_TRUE(Holds(moved, 100, 1));

  // Although `moved` is now the last piece, its new size is above kLargestPiece, so it is copied
  // out and its room in the block given back.
  void* large = ParseArena::Reallocate(moved, 3 * ParseArena::kLargestPiece);  // to the system
  ASSERT_NE(large, nullptr);
  EXPECT_TRUE(Aligned(large));
  EXPECT_TRUE(Holds(large, 100, 1));
  Fill(large, 3 * ParseArena::kLargestPiece, 3);
  void* larger = ParseArena::Reallocate(large, 50 * ParseArena::kLargestPiece);
  ASSERT_NE(larger, nullptr);
  EXPECT_TRUE(Holds(larger, 3 * ParseArena::kLargestPiece, 3));

  // Freeing `moved` left the arena without a last piece, so even shrinking `grown` copies it, here
  // its first 10 bytes.
  void* shrunk = ParseArena::Reallocate(grown, 10);
  EXPECT_TRUE(Holds(shrunk, 10, 2));
  ParseArena::Free(larger);
  ParseArena::Free(shrunk);
}

TEST(ParseArenaTest, TheLastPieceFreedIsCutAgainAndTheBlocksStopGrowing) {
  ParseArena arena;
  void* first = arena.Allocate(64);
  ParseArena::Free(first);
  EXPECT_EQ(arena.Allocate(64), first);

  // Pieces never freed: the blocks stop at their bound and the rest comes
  // from the system, still usable.
  std::vector<void*> kept;
  // Doubling from 32 KiB, the blocks reach 32+64+128+256+512 = 992 KiB; the next, of 1024 KiB,
  // would pass the 1 MiB bound.
  for (std::size_t total = 0; total < 2 * ParseArena::kMostInBlocks; total += 4000) {
    void* piece = arena.Allocate(4000);
    ASSERT_NE(piece, nullptr);
    Fill(piece, 4000, static_cast<int>(kept.size()));
    kept.push_back(piece);
  }
  EXPECT_LE(arena.BlockBytes(), ParseArena::kMostInBlocks);
  for (std::size_t i = 0; i < kept.size(); i += 97) {
    EXPECT_TRUE(Holds(kept[i], 4000, static_cast<int>(i))) << i;
  }
  for (void* piece : kept) ParseArena::Free(piece);
}

// The tree below `node` in one line.
std::string Dump(const XmlNode& node) {
  if (!node.IsElement()) return "\"" + Utf8FromWide(node.Text()) + "\"";
  std::string dump = Utf8FromWide(node.NodeName());
  // Children stand in brackets, so `<r><e>0</e></r>` gives r[e["0"]]; attributes are left out.
  for (int i = 0; i < node.ChildCount(); ++i) dump += (i ? "," : "[") + Dump(node.Child(i));
  return node.ChildCount() ? dump + "]" : dump;
}

TEST(ParseArenaTest, LoadsOnThreadsAtOnceEachWithItsOwnMemory) {
  // Long names and many attributes make expat ask for more than a block.
  std::string xml = "<r>";
  for (int i = 0; i < 300; ++i) {
    // Names run from 101 to 250 characters, below kMaxNameLength.
    const std::string name = "e" + std::string(100 + i % 150, 'n');
    xml += "<" + name;
    for (int a = 0; a < 40; ++a) xml += " a" + std::to_string(a) + "='" + std::string(a, 'v') + "'";
    xml += ">" + std::to_string(i) + "</" + name + ">";
  }
  xml += "</r>";
  const std::string expected =
      Dump(XmlDocument::LoadBytes(AnsiString("one"), xml, testing::kSourceLimit)->DocumentElement());
  // Shows that the reference reaches the last element, so that equal but cut trees cannot pass.
  ASSERT_NE(expected.find("\"299\""), std::string::npos);
  std::vector<std::thread> threads;
  // Each thread writes only its own slot and the vector keeps its size, so no lock is needed; the
  // slots are read after the joins.
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        const auto document = XmlDocument::LoadBytes(AnsiString("many"), xml, testing::kSourceLimit);
        if (Dump(document->DocumentElement()) != expected) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace platform
