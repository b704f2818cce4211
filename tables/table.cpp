#include "tables/table.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "core/asking_again.h"
#include "platform/cp852.h"
#include "platform/name_mapping.h"
#include "tables/bytes.h"
#include "tables/table_errors.h"

namespace skelbo2::tables {

// The area's current record as an index walk sees it.
class Table::Cursor : public IndexedRecord {
 public:
  explicit Cursor(Table& t) : t_(t) {}
  core::Value Field(size_t index) override { return t_.FieldGet(static_cast<int>(index) + 1); }
  bool Deleted() override { return t_.Deleted(); }
  uint32_t RecNo() override { return t_.recno_; }
  bool AtEnd() override { return t_.eof_; }
  bool RecordWasRead() override { return t_.state_ != BufferState::kNotRead; }
  void RereadRecord() override {
    if (t_.eof_ || t_.state_ == BufferState::kChanged) return;
    t_.state_ = BufferState::kNotRead;
    t_.EnsureRead();
  }

 private:
  Table& t_;
};

namespace {

platform::OpenOptions OptionsFor(bool shared, bool read_only) {
  platform::OpenOptions o;
  o.access = read_only ? platform::Access::kRead : platform::Access::kReadWrite;
  o.share = shared ? platform::Share::kShared : platform::Share::kExclusive;
  o.disposition = platform::Disposition::kOpenExisting;
  return o;
}

// Opens a file of the table, raising open errors; null after "Default" or a
// sharing conflict (sharing_conflict set).
std::unique_ptr<platform::File> OpenTableFile(platform::Env& env, EngineFlags& flags, const std::string& name,
                                              const platform::OpenOptions& opts, bool& sharing_conflict) {
  int silent = 0;
  auto file = core::OpenAskingAgain(
      env, name, opts, TableErrorRaiser(flags, TableError::kTableOpen, name),
      IsSharingConflict, &silent);
  if (silent != 0) sharing_conflict = true;
  return file;
}

struct Structure {
  DbfHeader header;
  std::vector<DbfField> fields;
};

// The header and fields of a table file; empty when they cannot be read, do
// not parse, or the header length does not fit the file and the descriptors.
std::optional<Structure> ReadDbfStructure(platform::File& file) {
  std::string head(kDbfHeaderSize, '\0');
  auto got = file.ReadAt(0, head);
  if (!got.ok()) return std::nullopt;
  std::optional<DbfHeader> header = ParseDbfHeader(std::string_view(head).substr(0, got.value()));
  if (!header) return std::nullopt;
  const size_t slots = DescriptorSlots(*header);
  // One byte past the slots: the terminator stands there when every slot is a field.
  std::string area(slots * kDbfDescriptorSize + 1, '\0');
  auto got_area = file.ReadAt(kDbfHeaderSize, area);
  auto size = file.Size();
  if (!got_area.ok() || !size.ok()) return std::nullopt;
  area.resize(got_area.value());
  std::optional<std::vector<DbfField>> fields = ParseDbfFields(area, slots);
  if (!fields || !DbfHeaderLengthSound(*header, fields->size(), area, size.value())) return std::nullopt;
  return Structure{*header, std::move(*fields)};
}

std::string DefaultAlias(const std::string& name) {
  std::string base = name.substr(platform::BaseNameStart(name));
  size_t dot = platform::ExtensionDot(base);
  if (dot != std::string::npos) base.resize(dot);
  return base;
}

}  // namespace

Table::Table(platform::Env& env, EngineFlags& flags) : env_(env), flags_(flags) {}

// Nothing can be reported from here: a failed unlock or sync leaves nothing
// behind, the locks end with the file.
Table::~Table() {
  WriteBack(/*raise=*/false);
  if (file_ && shared_) {
    for (const auto& l : record_locks_) (void)file_->Unlock(l.offset, 1);
    if (file_locked_) (void)file_->Unlock(file_lock_start_, file_lock_length_);
  }
  if (file_ && written_since_flush_) (void)file_->Sync();
}

std::unique_ptr<Table> Table::Open(platform::Env& env, EngineFlags& flags, std::string_view name,
                                   std::string alias, bool shared, bool read_only) {
  flags.net_error = false;
  flags.damaged = false;
  std::unique_ptr<Table> t(new Table(env, flags));
  t->name_ = ProgramFileName(name, ".dbf");
  t->alias_ = platform::AsciiUpper(alias.empty() ? DefaultAlias(t->name_) : std::move(alias));
  t->shared_ = shared;
  t->read_only_ = read_only;
  const auto opts = OptionsFor(shared, read_only);
  bool conflict = false;
  t->file_ = OpenTableFile(env, flags, t->name_, opts, conflict);
  if (!t->file_ || !t->ReadStructure()) {
    flags.net_error = true;
    return nullptr;
  }
  if (t->header_.has_memo) {
    t->memo_ = OpenTableFile(env, flags, MemoFileName(t->name_, t->header_.version), opts, conflict);
    if (!t->memo_) {
      flags.net_error = true;
      return nullptr;
    }
  }
  t->Recount();
  t->GoTop();
  return t;
}

// Reads the header and the descriptors; corruption is raised with Retry
// (read again) and Default (the open fails).
bool Table::ReadStructure() {
  std::optional<Structure> structure;
  const bool read = core::AskingAgain(
      [&] {
        structure = ReadDbfStructure(*file_);
        return structure ? platform::Status::Ok() : platform::Status::Error(platform::dos::kGeneralFailure);
      },
      [&](int) {
        core::ErrorRecord e = MakeTableError(TableError::kCorruption, name_);
        e.can_retry = e.can_default = true;
        return RaiseFromEngine(flags_, e);
      });
  if (!read) {
    flags_.damaged = true;
    return false;
  }
  header_ = structure->header;
  fields_ = std::move(structure->fields);
  record_length_ = RecordLength(fields_);
  return true;
}

// --- Fields ------------------------------------------------------------------

int Table::FieldPos(std::string_view name) const {
  size_t end = name.find_last_not_of(' ');
  std::string wanted = platform::AsciiUpper(name.substr(0, end == std::string_view::npos ? 0 : end + 1));
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].name == wanted) return static_cast<int>(i) + 1;
  }
  return 0;
}

core::Value Table::FieldGet(int pos) {
  if (pos < 1 || static_cast<size_t>(pos) > fields_.size()) return core::Value();
  const DbfField& f = fields_[pos - 1];
  if (eof_) return BlankValue(f);
  EnsureRead();
  return DecodeField(f, std::string_view(buffer_).substr(f.offset, f.length));
}

std::string_view Table::FieldText(int pos) {
  if (pos < 1 || static_cast<size_t>(pos) > fields_.size() || eof_) return {};
  const DbfField& f = fields_[pos - 1];
  if (f.type != 'C') return {};
  EnsureRead();
  if (buffer_.size() < f.offset + f.length) return {};
  return std::string_view(buffer_).substr(f.offset, f.length);
}

void Table::FieldPut(int pos, const core::Value& value) {
  if (pos < 1 || static_cast<size_t>(pos) > fields_.size()) return;
  EnsureRead();
  if (eof_) return;
  if (state_ == BufferState::kClean) {
    if (read_only_) {
      RaiseTableError(flags_, TableError::kReadOnly, name_);
      return;
    }
    if (shared_ && !file_locked_ && !IsLocked(recno_)) {
      RaiseTableError(flags_, TableError::kLockRequired, name_);
      return;
    }
  }
  const DbfField& f = fields_[pos - 1];
  std::string stored = buffer_.substr(f.offset, f.length);
  EncodeStatus status = EncodeField(f, value, stored.data());
  if (status == EncodeStatus::kWrongType) {
    RaiseTableError(flags_, TableError::kDataType, name_);
    return;
  }
  std::memcpy(buffer_.data() + f.offset, stored.data(), f.length);
  buffer_[0] = deleted_ ? kDeletedMark : kLiveMark;
  state_ = BufferState::kChanged;
  if (status == EncodeStatus::kTooWide) RaiseTableError(flags_, TableError::kDataWidth, name_);
}

// --- Records -------------------------------------------------------------------

void Table::Recount() {
  auto size = file_->Size();
  if (!size.ok()) return;
  uint64_t s = size.value();
  uint64_t n = s < header_.header_length ? 0 : (s - header_.header_length) / record_length_;
  record_count_ = static_cast<uint32_t>(std::min<uint64_t>(n, std::numeric_limits<uint32_t>::max() - 1));
}

uint32_t Table::RecCount() {
  if (shared_) Recount();
  return record_count_;
}

void Table::GoEnd() {
  recno_ = record_count_ + 1;
  eof_ = true;
  buffer_ = BlankRecord(fields_, record_length_);
  state_ = BufferState::kClean;
  deleted_ = false;
}

void Table::GoTo(uint32_t recno) {
  WriteBack();
  bof_ = false;
  if (recno > record_count_ && shared_) Recount();
  if (recno >= 1 && recno <= record_count_) {
    recno_ = recno;
    eof_ = false;
    state_ = BufferState::kNotRead;
  } else {
    GoEnd();
  }
}

void Table::EnsureRead() {
  if (state_ != BufferState::kNotRead) return;
  buffer_.resize(record_length_);
  auto got = file_->ReadAt(RecordOffset(recno_), buffer_);
  if (!got.ok() || got.value() != record_length_) {
    RaiseTableError(flags_, TableError::kRead, name_, got.ok() ? 0 : got.error());
    buffer_ = BlankRecord(fields_, record_length_);  // the handler let us go on: blanks
  }
  state_ = BufferState::kClean;
  deleted_ = buffer_[0] == kDeletedMark;
}

bool Table::Deleted() {
  if (eof_) return false;
  EnsureRead();
  return deleted_;
}

void Table::WriteBack(bool raise) {
  if (state_ != BufferState::kChanged || !file_) return;
  state_ = BufferState::kClean;
  const platform::Status put = file_->WriteAt(RecordOffset(recno_), buffer_);
  if (put.ok()) {
    written_since_flush_ = true;
    return;
  }
  state_ = BufferState::kNotRead;  // the change is lost; read what the file holds
  if (raise) RaiseTableError(flags_, TableError::kWrite, name_, put.error());
}

// A refused sync (an I/O error, a full disk on a network share) means data
// reported as written may never reach the disk: it is a write error.
void Table::SyncWritten() {
  if (!written_since_flush_) return;
  written_since_flush_ = false;
  if (const platform::Status synced = file_->Sync(); !synced.ok())
    RaiseTableError(flags_, TableError::kWrite, name_, synced.error());
}

void Table::Commit() {
  WriteBack();
  SyncWritten();
}

// --- Moving --------------------------------------------------------------------

// Goes to the record of the key a walk step reached, or to the end position
// when there was no key. A key whose record is not one of ours ends the walk
// as well, but cut short: the keys after it are never reached.
void Table::GoToKeyRecord(std::optional<uint32_t> recno) {
  GoTo(recno.value_or(0));
  if (recno && eof_) walk_cut_ = true;
}

void Table::StepForward() {
  if (NtxIndex* order = controlling_order()) {
    Cursor cursor(*this);
    GoToKeyRecord(order->Next(cursor));
  } else {
    GoTo(recno_ + 1);
  }
}

void Table::PassDeletedForward() {
  while (!eof_ && flags_.hide_deleted && Deleted()) StepForward();
}

void Table::GoTop() {
  WriteBack();
  walk_cut_ = false;
  if (NtxIndex* order = controlling_order()) {
    GoToKeyRecord(order->First());
  } else {
    GoTo(1);
  }
  PassDeletedForward();
  if (eof_) bof_ = true;
}

void Table::StepBackward() {
  if (eof_) {
    // From the end position the step lands on the last record: count the
    // records other stations have appended since the count was taken.
    if (shared_) Recount();
    if (record_count_ == 0) {
      bof_ = true;
      return;
    }
    GoTo(record_count_);
    return;
  }
  if (recno_ <= 1) {
    bof_ = true;
    return;
  }
  GoTo(recno_ - 1);
}

void Table::Skip(long count) {
  WriteBack();
  if (count == 0) {
    if (!eof_) state_ = BufferState::kNotRead;
    return;
  }
  if (count > 0) {
    for (long i = 0; i < count && !eof_; ++i) {
      StepForward();
      PassDeletedForward();
    }
    return;
  }
  // Backward in record-number order (an index is read forward only).
  for (long i = 0; i < -count && !bof_; ++i) {
    StepBackward();
    while (!bof_ && flags_.hide_deleted && Deleted()) StepBackward();
  }
  if (bof_) {
    bool was_bof = true;
    GoTop();
    bof_ = was_bof;
  }
}

// --- Locks ---------------------------------------------------------------------

bool Table::IsLocked(uint32_t recno) const {
  return std::any_of(record_locks_.begin(), record_locks_.end(),
                     [&](const HeldLock& l) { return l.recno == recno; });
}

std::vector<uint32_t> Table::LockedRecords() const {
  std::vector<uint32_t> out;
  for (const auto& l : record_locks_) out.push_back(l.recno);
  return out;
}

void Table::ReleaseRecordLocks() {
  for (const auto& l : record_locks_) (void)file_->Unlock(l.offset, 1);
  record_locks_.clear();
}

void Table::ForgetBufferAfterLock() {
  if (!eof_ && state_ != BufferState::kChanged) state_ = BufferState::kNotRead;
}

bool Table::LockRecord() {
  if (!shared_ || file_locked_) return true;
  WriteBack();
  ReleaseRecordLocks();
  uint64_t at = layout_.RecordByte(recno_);
  auto s = file_->Lock(at, 1, platform::LockKind::kExclusive, platform::LockWait::kFailImmediately);
  if (!s.ok()) return false;
  record_locks_.push_back({recno_, at});
  ForgetBufferAfterLock();
  return true;
}

bool Table::LockFile() {
  if (!shared_ || file_locked_) return true;
  WriteBack();
  ReleaseRecordLocks();
  auto s = file_->Lock(layout_.file_lock_start, layout_.file_lock_length, platform::LockKind::kExclusive,
                       platform::LockWait::kFailImmediately);
  if (!s.ok()) return false;
  file_locked_ = true;
  file_lock_start_ = layout_.file_lock_start;
  file_lock_length_ = layout_.file_lock_length;
  ForgetBufferAfterLock();
  return true;
}

void Table::Unlock() {
  if (!shared_) return;
  WriteBack();
  ReleaseRecordLocks();
  if (file_locked_) {
    // A range this file does not hold is no error; anything else the system
    // refuses here ends with the file at the latest.
    (void)file_->Unlock(file_lock_start_, file_lock_length_);
    file_locked_ = false;
  }
}

// --- Appending -----------------------------------------------------------------

bool Table::WriteHeaderAfterAppend() {
  Recount();
  const platform::LocalTime now = env_.Now();
  const std::string head = EncodeDbfHeaderUpdate(header_.version, {now.year, now.month, now.day},
                                                 record_count_, header_.header_length, record_length_);
  return file_->WriteAt(0, head).ok();
}

bool Table::Append(bool release_locks) {
  flags_.net_error = false;
  WriteBack();
  if (shared_) {
    auto s = file_->Lock(layout_.append_byte, 1, platform::LockKind::kExclusive, platform::LockWait::kWait);
    if (!s.ok()) {
      flags_.net_error = true;
      return false;
    }
  }
  struct AppendLock {
    Table* t;
    bool held;
    ~AppendLock() {
      if (held) (void)t->file_->Unlock(t->layout_.append_byte, 1);
    }
  } append_lock{this, shared_};

  Recount();
  uint32_t recno = record_count_ + 1;
  if (shared_) {
    if (release_locks) ReleaseRecordLocks();
    if (!file_locked_) {
      uint64_t at = layout_.RecordByte(recno);
      auto s = file_->Lock(at, 1, platform::LockKind::kExclusive, platform::LockWait::kFailImmediately);
      if (!s.ok()) {
        flags_.net_error = true;  // "Append lock failed" is absorbed silently
        return false;
      }
      record_locks_.push_back({recno, at});
    }
  }
  recno_ = recno;
  eof_ = bof_ = false;
  deleted_ = false;
  buffer_ = BlankRecord(fields_, record_length_);
  state_ = BufferState::kClean;
  std::string out = buffer_;
  if (!shared_) out.push_back(kEndOfFileByte);
  const platform::Status put = file_->WriteAt(RecordOffset(recno), out);
  bool ok = put.ok();
  if (ok && !shared_) ok = file_->Truncate(RecordOffset(recno) + out.size()).ok();
  if (ok) ok = WriteHeaderAfterAppend();
  written_since_flush_ = true;
  if (!ok) {
    // A failed append is a failed append for the callers that only look at
    // the network-error flag (the retrying append helper among them).
    flags_.net_error = true;
    RaiseTableError(flags_, TableError::kWrite, name_, put.error());
    GoEnd();
    return false;
  }
  return true;
}

// --- Copy ------------------------------------------------------------------------

bool Table::CopyTo(std::string_view target) {
  WriteBack();
  std::string name = ProgramFileName(target, ".dbf");
  platform::OpenOptions opts;
  opts.access = platform::Access::kReadWrite;
  opts.share = platform::Share::kExclusive;
  opts.disposition = platform::Disposition::kCreateAlways;
  std::unique_ptr<platform::File> out = core::OpenAskingAgain(
      env_, name, opts, TableErrorRaiser(flags_, TableError::kCreate, name));
  if (!out) return false;

  const platform::LocalTime now = env_.Now();
  const std::string image = EncodeNewDbf(fields_, record_length_, {now.year, now.month, now.day},
                                           header_.language_driver);
  const platform::Status put = out->WriteAt(0, image);
  out.reset();
  if (!put.ok()) {
    RaiseTableError(flags_, TableError::kWrite, name, put.error());
    return false;
  }

  std::unique_ptr<Table> copy = Open(env_, flags_, name, "", /*shared=*/false, /*read_only=*/false);
  if (!copy) return false;
  bool complete = true;
  for (GoTop(); !eof_; Skip(1)) {
    if (Deleted()) continue;
    if (!copy->Append()) {
      complete = false;  // the copy lacks records: not a success
      GoEnd();
      break;
    }
    EnsureRead();
    for (size_t i = 0; i < fields_.size(); ++i) {
      const DbfField& f = fields_[i];
      if (f.type == 'M') continue;  // no memo file in the copy: the reference stays blank
      std::memcpy(copy->buffer_.data() + f.offset, buffer_.data() + f.offset, f.length);
    }
    copy->state_ = BufferState::kChanged;
  }
  // A walk cut at a key whose record the table does not hold (a damaged
  // table or index) left records out just the same.
  if (walk_cut_) complete = false;
  copy->Close();
  copy.reset();
  // A copy that lacks records is not left looking whole.
  if (!complete) (void)env_.Delete(name);
  return complete;
}

// --- Orders ----------------------------------------------------------------------

NtxIndex* Table::controlling_order() {
  return controlling_ == 0 ? nullptr : orders_[controlling_ - 1].get();
}

void Table::OrderListClear() {
  WriteBack();
  orders_.clear();
  controlling_ = 0;
}

bool Table::OrderListAdd(std::string_view name) {
  WriteBack();
  ExprSchema schema;
  schema.alias = alias_;
  for (const auto& f : fields_) {
    core::ValueKind kind = core::ValueKind::kText;
    switch (f.type) {
      case 'N': case 'F': case 'I': case '2': case '4': case '8': case 'B':
        kind = core::ValueKind::kNumber;
        break;
      case 'D': kind = core::ValueKind::kDate; break;
      case 'L': kind = core::ValueKind::kLogical; break;
      default: break;
    }
    schema.fields.push_back({f.name, kind});
  }
  auto opened = NtxIndex::Open(env_, flags_, ProgramFileName(name, ".ntx"), read_only_, shared_, schema);
  if (!opened.index) {
    if (opened.sharing_conflict) flags_.net_error = true;
    OrderListClear();
    return false;
  }
  if (opened.index->header().extended_locks()) layout_ = LockLayout::Extended();
  orders_.push_back(std::move(opened.index));
  if (controlling_ == 0) {
    controlling_ = orders_.size();
    GoTop();
  }
  return true;
}

// --- Closing -------------------------------------------------------------------

void Table::Close() {
  if (!file_) return;
  WriteBack();
  Unlock();
  SyncWritten();
  orders_.clear();
  controlling_ = 0;
  memo_.reset();
  file_.reset();
  record_locks_.clear();
  file_locked_ = false;
}

}  // namespace skelbo2::tables
