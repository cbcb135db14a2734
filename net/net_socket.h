// A POSIX socket, TCP (kind 1) or UDP (kind 2), whose failures are reported on the console, and
// the fixed-capacity byte buffer that its buffer forms send and receive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class NetAddress;

// Little-endian message bytes with a capacity. A write that does not fit empties the buffer, sets
// the write-overflow flag and goes to the start; a read past the length sets the read-overflow
// flag and does not move.
class NetMessageBuffer {
 public:
  static constexpr int kDefaultCapacity = 2048;

  explicit NetMessageBuffer(int capacity = kDefaultCapacity);

  // Length, read position and both flags to 0.
  void Clear();
  // New storage when the capacity differs, then Clear.
  void Resize(int capacity);
  // Drops the bytes before the read position.
  void Compact();

  void WriteByte(uint8_t value);
  void WriteShort(uint16_t value);
  void WriteLong(uint32_t value);
  void WriteFloat(float value);
  // The characters and a terminating NUL.
  void WriteString(const char* text);
  void WriteWideString(const char16_t* text);
  void WriteData(const void* source, int count);
  void Append(const NetMessageBuffer& other);

  // -1 (0xFFFF for ReadShort, -1.0 for ReadFloat) after a read past the length.
  int ReadByte();
  int ReadShort();
  int ReadLong();
  float ReadFloat();
  // Copies characters up to a NUL (consumed, not copied), the end of the data (the read-overflow
  // flag is set) or `max` − 1 characters (no limit for a negative `max`), and always terminates
  // `target`. A `max` of 0 or 1 leaves no room for a character: nothing is read, a `max` of 1
  // terminates `target`, and the result is false. False also after an overflow.
  bool ReadString(char* target, int max);
  bool ReadWideString(char16_t* target, int max);
  // Copies `count` bytes, or sets the read-overflow flag and copies nothing.
  bool ReadData(void* target, int count);

  const uint8_t* GetData() const { return mData.data(); }
  uint8_t* GetStorage() { return mData.data(); }
  int GetLength() const { return mLength; }
  // Sets the length of received data (at most the capacity).
  void SetLength(int length);
  int GetCapacity() const { return static_cast<int>(mData.size()); }
  int GetReadPosition() const { return mReadPosition; }
  bool HasReadOverflow() const { return mReadOverflow; }
  bool HasWriteOverflow() const { return mWriteOverflow; }

 private:
  // Room for `count` more bytes (see the class comment); null when even an empty buffer is too
  // small, and then nothing is written.
  uint8_t* Reserve(int count);
  // The next `count` unread bytes, or null after setting the read-overflow flag.
  const uint8_t* Take(int count);

  std::vector<uint8_t> mData;
  int mLength = 0;
  int mReadPosition = 0;
  bool mReadOverflow = false;
  bool mWriteOverflow = false;
};

class NetSocket {
 public:
  static constexpr int kTcp = 1;
  static constexpr int kUdp = 2;

  NetSocket() = default;
  // Closes the socket.
  virtual ~NetSocket();
  NetSocket(const NetSocket&) = delete;
  NetSocket& operator=(const NetSocket&) = delete;

  // Kind 1 makes a TCP socket, kind 2 a UDP socket; any other kind fails silently.
  virtual bool Create(int kind);
  virtual void Close();
  virtual bool Bind(const NetAddress& address);
  // Starts the connection. A blocking socket, or `wait` false, succeeds here; otherwise the
  // call waits up to `seconds` for the connection.
  virtual bool Connect(const NetAddress& address, bool wait, int seconds);
  virtual bool Listen();
  // The accepted socket gets this socket's kind.
  virtual bool Accept(NetSocket& accepted, NetAddress& from);

  // Bytes received, or -1.
  int ReceiveFrom(NetAddress& from, void* buffer, int size);
  // Bytes received (0 when the peer closed), or -1.
  int Receive(void* buffer, int size);
  // Would-block counts as success.
  bool SendTo(const NetAddress& to, const void* data, int length);
  // Would-block counts as success with 0 bytes sent.
  bool Send(const void* data, int length, int& sent);
  // Would-block is reported through `wouldBlock`.
  bool Send(const void* data, int length, bool& wouldBlock);

  // Buffer forms: the receiving ones clear the buffer and receive into its storage.
  bool ReceiveFrom(NetAddress& from, NetMessageBuffer& buffer);  // fails below 1 byte
  bool Receive(NetMessageBuffer& buffer);                        // 0 bytes: the peer closed
  bool SendTo(const NetAddress& to, const NetMessageBuffer& buffer);
  bool Send(const NetMessageBuffer& buffer);
  bool Send(const NetMessageBuffer& buffer, bool& wouldBlock);

  // Waits up to `microseconds`: bit 1 readable, 2 writable, 4 error; 0 when nothing happened;
  // 4 when the wait itself fails.
  int Poll(int microseconds);
  static constexpr int kReadable = 1;
  static constexpr int kWritable = 2;
  static constexpr int kError = 4;

  bool SetBlocking(bool blocking);
  bool SetReuseAddress(bool on);
  bool SetBroadcast(bool on);
  // The address the socket is bound to (the system's choice of port after binding port 0).
  bool GetLocalAddress(NetAddress& address) const;

  bool IsOpen() const { return mSocket >= 0; }
  int GetKind() const { return mKind; }
  bool IsBlocking() const { return mBlocking; }
  bool IsReuseAddress() const { return mReuseAddress; }

 private:
  int mSocket = -1;
  int mKind = 0;
  bool mBlocking = false;
  bool mReuseAddress = false;
};
