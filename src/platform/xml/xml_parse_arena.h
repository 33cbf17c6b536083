// The memory of one expat parser: what expat asks for in small pieces (its
// parser, hash tables, string pools, tags) is cut from a few blocks of its
// own, which go back to the system all at once when the parser is freed. A
// parse of a typical source makes some forty requests; the system's heap
// (Wine's in the DLL) takes each on its own otherwise. Internal to the XML
// backend.
#pragma once

#include <expat.h>

#include <cstddef>
#include <memory>
#include <type_traits>

namespace platform {

struct ParserFree {
  void operator()(XML_Parser parser) const;
};
using ParserHandle = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFree>;

class ParseArena {
 public:
  // Pieces up to this size are cut from the blocks; larger ones (expat's copy
  // of the source, a pool grown large) are the system's, and go back to it
  // when expat frees them.
  static constexpr std::size_t kLargestPiece = 4096;
  static constexpr std::size_t kFirstBlock = 32 * 1024;
  // The blocks' total stops here, however a parse frees and asks again: past
  // it every piece is the system's.
  static constexpr std::size_t kMostInBlocks = 1024 * 1024;

  ParseArena();
  ~ParseArena();
  ParseArena(const ParseArena&) = delete;
  ParseArena& operator=(const ParseArena&) = delete;

  // As malloc, realloc and free; every piece is aligned as malloc aligns.
  // Free and Reallocate take a piece of any arena, or null.
  void* Allocate(std::size_t size);
  static void* Reallocate(void* piece, std::size_t size);
  static void Free(void* piece);

  // The bytes of the blocks taken from the system.
  std::size_t BlockBytes() const { return block_bytes_; }

 private:
  friend ParserHandle CreateParserWithArena(const XML_Char* encoding);
  friend struct ParserFree;
  struct Block;
  struct Header;

  static void* SystemPiece(std::size_t size);
  void* AllocateInBlocks(std::size_t size);
  std::size_t OffsetInBlock(const Header* header) const;

  ParseArena* previous_ = nullptr;  // the thread's newest arena before this one

  Block* block_ = nullptr;  // the block pieces are cut from, the others after it
  std::size_t used_ = 0;    // of that block
  Header* last_ = nullptr;  // the piece cut last, which can grow or be given back
  std::size_t block_bytes_ = 0;
};

// A parser for text in `encoding` whose memory is an arena of its own, freed
// with it. expat's allocation functions are told nothing of the parser they
// serve, so a piece is cut from the arena of the newest such parser of the
// calling thread: parsers on different threads never share one, and of a
// thread's parsers only the newest may be used, as when each is created,
// used and freed in turn, or one inside the other. Null when the memory for
// it cannot be had.
ParserHandle CreateParserWithArena(const XML_Char* encoding);

}  // namespace platform
