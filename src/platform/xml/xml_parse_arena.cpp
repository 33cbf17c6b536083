#include "platform/xml/xml_parse_arena.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace platform {

// Every piece starts after a header saying whose it is and how large it is, so
// that free and realloc, which expat calls with the piece alone, know what to
// do with it. The header keeps the piece aligned as malloc's pieces are.
struct alignas(alignof(std::max_align_t)) ParseArena::Header {
  ParseArena* arena;  // null: a piece of the system's
  std::size_t size;   // what was asked for
};

struct alignas(alignof(std::max_align_t)) ParseArena::Block {
  Block* next;  // the block filled before this one
  std::size_t size;
  // the pieces follow
};

namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);

std::size_t RoundUp(std::size_t size) { return (size + kAlign - 1) / kAlign * kAlign; }

// The newest arena of the thread: expat's allocation functions are told
// nothing of their parser.
thread_local ParseArena* current_arena = nullptr;

}  // namespace

void* ParseArena::SystemPiece(std::size_t size) {
  if (size > SIZE_MAX - sizeof(Header)) return nullptr;
  auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size));
  if (!header) return nullptr;
  *header = {nullptr, size};
  return header + 1;
}

ParseArena::ParseArena() = default;

ParseArena::~ParseArena() {
  while (block_) {
    Block* next = block_->next;
    std::free(block_);
    block_ = next;
  }
}

void* ParseArena::Allocate(std::size_t size) {
  if (size > kLargestPiece) return SystemPiece(size);
  return AllocateInBlocks(size);
}

void* ParseArena::AllocateInBlocks(std::size_t size) {
  const std::size_t need = sizeof(Header) + RoundUp(size);
  if (!block_ || block_->size - used_ < need) {
    // A new block, twice the last one, while the blocks' total allows it.
    const std::size_t block_size = block_ ? block_->size * 2 : kFirstBlock;
    if (block_bytes_ + block_size > kMostInBlocks) return SystemPiece(size);
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + block_size));
    if (!block) return SystemPiece(size);
    block->next = block_;
    block->size = block_size;
    block_ = block;
    used_ = 0;
    last_ = nullptr;
    block_bytes_ += block_size;
  }
  auto* header = reinterpret_cast<Header*>(reinterpret_cast<char*>(block_ + 1) + used_);
  *header = {this, size};
  used_ += need;
  last_ = header;
  return header + 1;
}

std::size_t ParseArena::OffsetInBlock(const Header* header) const {
  return static_cast<std::size_t>(reinterpret_cast<const char*>(header) -
                                  reinterpret_cast<const char*>(block_ + 1));
}

void* ParseArena::Reallocate(void* piece, std::size_t size) {
  if (!piece) return current_arena ? current_arena->Allocate(size) : SystemPiece(size);
  Header* header = static_cast<Header*>(piece) - 1;
  ParseArena* arena = header->arena;
  if (!arena) {
    if (size > SIZE_MAX - sizeof(Header)) return nullptr;
    auto* grown = static_cast<Header*>(std::realloc(header, sizeof(Header) + size));
    if (!grown) return nullptr;
    grown->size = size;
    return grown + 1;
  }
  if (header == arena->last_ && size <= kLargestPiece) {
    // The last piece grows or shrinks where it stands when its block has room.
    const std::size_t start = arena->OffsetInBlock(header);
    const std::size_t need = sizeof(Header) + RoundUp(size);
    if (arena->block_->size - start >= need) {
      arena->used_ = start + need;
      header->size = size;
      return piece;
    }
  }
  void* moved = arena->Allocate(size);
  if (!moved) return nullptr;
  std::memcpy(moved, piece, std::min(size, header->size));
  Free(piece);
  return moved;
}

void ParseArena::Free(void* piece) {
  if (!piece) return;
  Header* header = static_cast<Header*>(piece) - 1;
  ParseArena* arena = header->arena;
  if (!arena) {
    std::free(header);
  } else if (header == arena->last_) {
    // The last piece's room is cut again; any other waits for the arena's end.
    arena->used_ = arena->OffsetInBlock(header);
    arena->last_ = nullptr;
  }
}

namespace {

void* ArenaMalloc(std::size_t size) { return ParseArena::Reallocate(nullptr, size); }

const XML_Memory_Handling_Suite kArenaSuite = {ArenaMalloc, ParseArena::Reallocate,
                                               ParseArena::Free};

}  // namespace

ParserHandle CreateParserWithArena(const XML_Char* encoding) {
  auto* arena = new (std::nothrow) ParseArena;
  if (!arena) return nullptr;
  arena->previous_ = current_arena;
  current_arena = arena;
  XML_Parser parser = XML_ParserCreate_MM(encoding, &kArenaSuite, nullptr);
  if (!parser) {
    current_arena = arena->previous_;
    delete arena;
  }
  return ParserHandle(parser);
}

void ParserFree::operator()(XML_Parser parser) const {
  // The parser's arena is its thread's newest (CreateParserWithArena).
  ParseArena* arena = current_arena;
  XML_ParserFree(parser);
  current_arena = arena->previous_;
  delete arena;
}

}  // namespace platform
