// One DBF table open in a work area: record pointer, record buffer, field
// read and replace, locks, appends, the table copy and the order list.
//
// Sharing. A shared table is read fresh from the file at every positioning;
// nothing of other stations' changes is kept beyond the current record
// buffer, which is dropped when a record or file lock is obtained. Records
// appended by others become visible through the record count, which is taken
// from the file size when the table opens and, for a shared table, again when
// the pointer is sent beyond the known last record or the count is asked for.
//
// Locks are byte-range locks far beyond the data (lock_layout.h): record n at
// base + n, the whole-file range, the header-and-append byte. A table opened
// exclusively takes none; every lock request on it succeeds at once.
//
// Writes. A changed buffer is written back before any move, lock change,
// commit or close; one write per record however many fields changed. The
// file header is written only by an append, never by a replace.
//
// Errors go through core::Raise (table_errors.h). Errors that offer only
// "Quit" normally end the program; if the handler answers anyway the
// operation gives up safely (a record that cannot be read reads as blanks, a
// write that fails is dropped, a refused replace stores nothing).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "platform/env.h"
#include "tables/dbf_format.h"
#include "tables/engine_flags.h"
#include "tables/lock_layout.h"
#include "tables/ntx_index.h"

namespace skelbo2::tables {

class Table {
 public:
  // Opens name (".dbf" added when it has no extension; blanks trimmed and
  // folded to lower case) shared or exclusive, for reading and writing or
  // only reading, and goes to the first record. Open and corruption errors
  // are raised ("Retry" repeats the failed step); a sharing conflict (another
  // process holds the file) fails silently. On failure returns null and sets
  // flags.net_error; on success clears it.
  static std::unique_ptr<Table> Open(platform::Env& env, EngineFlags& flags, std::string_view name,
                                     std::string alias, bool shared, bool read_only);
  ~Table();  // closes; failures at this point are not raised
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const std::string& name() const { return name_; }    // program name, e.g. "22\03\as.dbf"
  const std::string& alias() const { return alias_; }  // upper case
  bool shared() const { return shared_; }
  bool read_only() const { return read_only_; }
  const LockLayout& layout() const { return layout_; }
  const DbfHeader& header() const { return header_; }
  const std::vector<DbfField>& fields() const { return fields_; }
  uint32_t record_length() const { return record_length_; }

  // --- Fields (positions are 1-based) ---------------------------------------
  // Position of the named field (upper case, trailing blanks ignored), 0 when none.
  int FieldPos(std::string_view name) const;
  // The value by the field's type; at the end position a blank value. Nil for
  // a position that is not a field.
  core::Value FieldGet(int pos);
  // The stored bytes of a character field of the current record, without a
  // copy: what FieldGet's text holds. Valid until the record changes (a move,
  // a write). Empty at the end position and for a position that is not a
  // character ('C') field.
  std::string_view FieldText(int pos);
  // Stores value in the record buffer. Raises: write not allowed (read-only),
  // lock required (shared, record not locked), data type, data width. Does
  // nothing at the end position or for a position that is not a field.
  void FieldPut(int pos, const core::Value& value);

  // --- Navigation ------------------------------------------------------------
  void GoTop();                // first live record in the controlling order
  void Skip(long count = 1);   // forward in the controlling order; backward without one
  void GoTo(uint32_t recno);   // beyond the count (after a recount): the end position
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  uint32_t RecNo() const { return recno_; }
  uint32_t RecCount();         // recounted from the file size for a shared table
  bool Deleted();              // the current record's deletion mark
  // Whether the walk in the controlling order since the last GoTop was cut:
  // a step reached a key whose record number is not one of the table's
  // records (0, or beyond the last record even after the recount), and the
  // area went to its end position there, the keys after it never reached. A
  // table cut short or an index pointing nowhere would otherwise look like a
  // whole walk over fewer records; a caller that hands the records on must
  // not take it for one. Reset by GoTop; a walk without an index is never cut.
  bool walk_cut() const { return walk_cut_; }

  // --- Writing and locks -------------------------------------------------------
  // Writes a changed record; flushes the file when anything was written since
  // the last flush. A flush the system refuses is a write error (DBFNTX 1011),
  // raised like a failed write: what was written may not be on the disk.
  void Commit();
  bool LockRecord();           // releases the area's record locks first
  bool LockFile();
  void Unlock();               // shared tables: write back, release every lock
  // Adds a blank record at the end, current and locked. False (and
  // flags.net_error set) when the new record's lock is refused.
  bool Append(bool release_locks = true);
  bool IsLocked(uint32_t recno) const;
  bool file_locked() const { return file_locked_; }
  std::vector<uint32_t> LockedRecords() const;

  // Creates name (".dbf" added) anew with this table's fields and appends
  // every live record in the controlling order; leaves this table at its end.
  // Memo fields are copied as blank references (the copy has no memo file).
  // False when the copy lacks records (an append refused, a walk cut at a key
  // whose record the table does not hold): such a copy is deleted, so no file
  // is left that looks whole.
  bool CopyTo(std::string_view name);

  // --- Orders ----------------------------------------------------------------
  void OrderListClear();
  // Opens an index (".ntx" added) into the order list; the first one becomes
  // the controlling order and the table goes to its first record. On failure
  // the order list is emptied and the table is read in record-number order.
  bool OrderListAdd(std::string_view name);
  NtxIndex* controlling_order();
  size_t order_count() const { return orders_.size(); }

  // Writes back, releases every lock, flushes when needed (a refused flush is
  // raised as in Commit), closes the files.
  void Close();

 private:
  class Cursor;
  enum class BufferState { kNotRead, kClean, kChanged };

  Table(platform::Env& env, EngineFlags& flags);

  bool ReadStructure();
  uint64_t RecordOffset(uint32_t recno) const {
    return uint64_t{header_.header_length} + uint64_t{recno - 1} * record_length_;
  }
  void Recount();
  void GoEnd();
  void EnsureRead();
  void WriteBack(bool raise = true);
  // Syncs the file when it was written since the last sync; a refused sync
  // is raised as a write error.
  void SyncWritten();
  void ReleaseRecordLocks();
  void ForgetBufferAfterLock();
  void StepForward();
  void GoToKeyRecord(std::optional<uint32_t> recno);
  void StepBackward();
  void PassDeletedForward();
  bool WriteHeaderAfterAppend();

  platform::Env& env_;
  EngineFlags& flags_;
  std::unique_ptr<platform::File> file_;
  std::unique_ptr<platform::File> memo_;
  std::string name_;
  std::string alias_;
  bool shared_ = true;
  bool read_only_ = false;
  LockLayout layout_ = LockLayout::Default();

  DbfHeader header_;
  std::vector<DbfField> fields_;
  uint32_t record_length_ = 0;
  uint32_t record_count_ = 0;

  uint32_t recno_ = 0;
  bool bof_ = false;
  bool eof_ = true;
  bool walk_cut_ = false;
  std::string buffer_;
  BufferState state_ = BufferState::kNotRead;
  bool deleted_ = false;
  bool written_since_flush_ = false;

  struct HeldLock {
    uint32_t recno;
    uint64_t offset;  // where it was taken: the layout may change later
  };
  std::vector<HeldLock> record_locks_;
  bool file_locked_ = false;
  uint64_t file_lock_start_ = 0, file_lock_length_ = 0;

  std::vector<std::unique_ptr<NtxIndex>> orders_;
  size_t controlling_ = 0;  // 1-based position in orders_, 0 none
};

}  // namespace skelbo2::tables
