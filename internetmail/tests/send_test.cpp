// Messages composed as the send dialog composes them, handed to the SMTP control
// and received by the recording SMTP server. The checker reads what the server
// recorded with Python's email parser; here the events, totals and temporary
// files are checked.
#include <gtest/gtest.h>
#include <ole2.h>
#include <winsock2.h>

#include <algorithm>
#include <string>

#include <smtpctl/smtpctl.h>

#include "composer.h"
#include "imvex_fixture.h"
#include "smtp_server_fixture.h"

using namespace imvextest;

namespace {

const char kSettings[] =
    "[General]\r\nTextMIMEType=text/plain\r\nTextCharSet=US ASCII\r\nTextEncoding=7bit\r\n"
    "AtchEncoding=base64\r\n"
    "[MIME Type]\r\njpg=image/jpeg\r\ntxt=text/plain\r\n"
    "[Charset]\r\nUS ASCII=us-ascii\r\nWestern European (ISO)=iso-8859-1\r\n";

class SendTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CoInitialize(nullptr);
    // Loading the library registers the control files beside it.
    HMODULE library = LoadLibraryA(testkit::JoinPath(testkit::InstallDir(), "Imvex.dll").c_str());
    ASSERT_NE(library, nullptr) << GetLastError();
    FreeLibrary(library);
  }

  void SetUp() override { WriteSettings(kSettings); }

  // Creates the control aimed at the server double. Its time-out is long unless a
  // case is about the time-out: a busy machine may leave the double slow to answer.
  bool OpenControl(int port, long timeoutSeconds = 600) {
    if (!control_.CreateControl(nullptr, 0, &events_)) return false;
    control_.SetRemoteHost("127.0.0.1");
    control_.SetRemotePort(port);
    control_.SetTimeout(timeoutSeconds);
    return true;
  }

  // One Send of the dialog: headers, body, attachments, then the control.
  int Compose(const char* to, const char* from, const char* cc, const char* subject, const char* body,
              const CStringList& attachments, CString* mailFile = nullptr) {
    CDocInput input;
    input.AttachDispatch(control_.GetDocInput());
    CDocHeaders* headers = new CDocHeaders;
    headers->AttachDispatch(input.GetHeaders());
    CSmtpMailComposer composer(headers, &control_);
    composer.SetHeaders(to, from, cc, subject, "127.0.0.1");
    composer.SetBody(body);
    composer.SetAttachments(attachments);
    int total = -1;
    EXPECT_EQ(composer.Send(total), 1);
    if (mailFile != nullptr) *mailFile = composer.GetMailFile();
    return total;
  }

  std::string CaseFolder(const char* name) {
    std::string folder = testkit::JoinPath(testkit::TestOut(), name);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
  }

  EventRecorder events_;
  Csmtpct control_;
};

TEST_F(SendTest, MultipartMessageArrivesWithItsAttachmentsAndTheMailFileStays) {
  std::string folder = CaseFolder("multipart");
  std::string temp = UseFreshTempFolder("multipart_tmp");
  // A binary file of every byte value and an odd length, a 55-byte picture, a
  // file without extension; a missing file and an empty entry are left out.
  ASSERT_TRUE(testkit::WriteFile(testkit::JoinPath(folder, "binary.bin"), Bytes(76801, 7)));
  ASSERT_TRUE(testkit::WriteFile(testkit::JoinPath(folder, "photo.jpg"), Bytes(55, 3)));
  ASSERT_TRUE(testkit::WriteFile(testkit::JoinPath(folder, "README"), "plain\r\n.dot line\r\n"));
  CStringList attachments;
  attachments.AddTail(testkit::JoinPath(folder, "binary.bin").c_str());
  attachments.AddTail(testkit::JoinPath(folder, "missing.txt").c_str());
  attachments.AddTail(testkit::JoinPath(folder, "photo.jpg").c_str());
  attachments.AddTail("");
  attachments.AddTail(testkit::JoinPath(folder, "README").c_str());

  SmtpServerDouble server;
  ASSERT_TRUE(server.Start(testkit::JoinPath(folder, "server")));
  ASSERT_TRUE(OpenControl(server.Port()));
  CString mailFile;
  int total = Compose("ann@example.com", "me@127.0.0.1", "carl@10.1.2.3", "Photos",
                      "Hello Ann,\r\n.a line with a dot\r\n\tindented\r\n", attachments, &mailFile);
  ASSERT_TRUE(WaitForEnd(events_, 20000));
  EXPECT_TRUE(events_.errors.empty()) << events_.errors.front();
  EXPECT_EQ(events_.states, std::vector<short>{6});
  ASSERT_FALSE(events_.progressStates.empty());
  EXPECT_EQ(events_.progressStates.front(), 1);
  EXPECT_EQ(events_.lastBytes, total);
  EXPECT_FALSE(control_.GetBusy());

  // The total is the mail file's size; the file stays for the dialog to delete,
  // and nothing else is left in the temporary folder.
  EXPECT_EQ(std::string(mailFile), testkit::JoinPath(temp, "mail0001.txt"));
  std::string written = testkit::ReadFile(std::string(mailFile));
  EXPECT_EQ(static_cast<int>(written.size()), total);
  EXPECT_EQ(FilesIn(temp), std::vector<std::string>{"mail0001.txt"});

  ASSERT_TRUE(server.HasMessage(1));
  EXPECT_EQ(server.Envelope(1), "MAIL FROM:<me@[127.0.0.1]>\nRCPT TO:<ann@example.com>\nRCPT TO:<carl@10.1.2.3>\n");
  // The server got the file exactly as written, after the headers.
  std::string message = server.Message(1);
  size_t bodyStart = message.find("\r\n\r\n");
  ASSERT_NE(bodyStart, std::string::npos);
  EXPECT_EQ(message.substr(bodyStart + 4), written);

  // A second Send while the first mail file is still there takes the next number.
  CSmtpMailComposer second(nullptr, nullptr);
  second.SetBody("again");
  second.SetAttachments(attachments);
  second.WriteMailFile();
  EXPECT_EQ(std::string(second.GetMailFile()), testkit::JoinPath(temp, "mail0002.txt"));
}

TEST_F(SendTest, TextOnlyMessagesIn7bitAndBase64) {
  std::string folder = CaseFolder("textonly");
  std::string temp = UseFreshTempFolder("textonly_tmp");
  SmtpServerDouble server;
  ASSERT_TRUE(server.Start(testkit::JoinPath(folder, "server")));
  ASSERT_TRUE(OpenControl(server.Port()));
  CStringList none;
  // 7bit: the text as typed, its length the total, no file written.
  const char* plain = "Line one\r\n.\r\nLine three";
  EXPECT_EQ(Compose("ann@example.com", "me@example.com", "", "Plain", plain, none), static_cast<int>(strlen(plain)));
  ASSERT_TRUE(WaitForEnd(events_, 20000));
  EXPECT_TRUE(events_.errors.empty());
  EXPECT_TRUE(FilesIn(temp).empty());

  // base64 with another character set; the encoder's files are gone afterwards.
  std::string settings = kSettings;
  settings.replace(settings.find("7bit"), 4, "base64");
  settings.replace(settings.find("TextCharSet=US ASCII"), 20, "TextCharSet=Western European (ISO)");
  WriteSettings(settings);
  events_ = EventRecorder();
  std::string latin = "Gr\xFC\xDF" "e aus K\xF6ln\r\n" + std::string(100, 'x');
  int total = Compose("ann@example.com", "me@example.com", "", "Latin", latin.c_str(), none);
  ASSERT_TRUE(WaitForEnd(events_, 20000));
  EXPECT_TRUE(events_.errors.empty());
  // 116 bytes of text: two full lines of 72 characters and CR LF, then 12 characters.
  EXPECT_EQ(latin.size(), 116u);
  EXPECT_EQ(total, 74 + 74 + 12);
  EXPECT_TRUE(FilesIn(temp).empty());
  EXPECT_TRUE(server.HasMessage(2));
}

TEST_F(SendTest, LineBreaksInFieldsCannotAddHeadersOrRecipients) {
  std::string folder = CaseFolder("injection");
  UseFreshTempFolder("injection_tmp");
  SmtpServerDouble server;
  ASSERT_TRUE(server.Start(testkit::JoinPath(folder, "server")));
  ASSERT_TRUE(OpenControl(server.Port()));
  CStringList none;
  Compose("ann@example.com\r\nbob@example.com", "me@example.com", "", "Hi\r\nBcc: evil@example.com\r\n\r\nfake body",
          "real body", none);
  ASSERT_TRUE(WaitForEnd(events_, 20000));
  EXPECT_TRUE(events_.errors.empty());
  EXPECT_EQ(server.Envelope(1), "MAIL FROM:<me@example.com>\nRCPT TO:<ann@example.com>\nRCPT TO:<bob@example.com>\n");
  // The two addresses typed one a line are still two in the folded header.
  EXPECT_NE(server.Message(1).find("\r\nTo: ann@example.com,\r\n bob@example.com\r\n"), std::string::npos)
      << server.Message(1);

  // Text that is no address is refused before anything is sent, in any field.
  const char* notAddresses[][2] = {
      {"ann@example.com", "me@example.com>\r\nRCPT TO:<evil@example.com"},
      {"Reply-To:evil@example.com", "me@example.com"},
      {"ann@example.com, bob@example.com evil@example.com", "me@example.com"},
  };
  for (const auto& fields : notAddresses) {
    SCOPED_TRACE(fields[0]);
    events_ = EventRecorder();
    Compose(fields[0], fields[1], "", "x", "y", none);
    ASSERT_TRUE(WaitForEnd(events_, 20000));
    ASSERT_EQ(events_.errors.size(), 1u);
    EXPECT_NE(events_.errors[0].find("cannot be used"), std::string::npos);
  }
  EXPECT_FALSE(server.HasMessage(2));
}

// Failures the user must hear of: each ends with the error event and the stop
// event, within the time-out, and leaves the control idle for the next Send.
TEST_F(SendTest, ServerRefusalsClosedPortAndSilenceEndWithAnError) {
  std::string folder = CaseFolder("failures");
  UseFreshTempFolder("failures_tmp");
  struct Case {
    const char* name;
    const char* options;  // for the server; nullptr: nothing listens on the port
    const char* expected;
  };
  const Case cases[] = {
      {"greeting", "--reply GREETING=554", "554"},
      {"nonsense", "--reply GREETING=999", "not SMTP"},
      {"hello", "--reply EHLO=502", "502"},
      {"sender", "--reply MAIL=553", "553"},
      {"recipient", "--reply RCPT=550", "550"},
      {"data", "--reply DATA=451", "451"},
      {"end", "--reply END=552", "552"},
      {"silent", "--mute", "did not answer in time"},
      {"closed", nullptr, "Cannot connect"},
  };
  WSADATA winsock;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &winsock), 0);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    SmtpServerDouble server;
    int port = 0;
    SOCKET closed = INVALID_SOCKET;
    if (test.options != nullptr) {
      ASSERT_TRUE(server.Start(testkit::JoinPath(folder, test.name), test.options));
      port = server.Port();
    } else {
      // A port of ours that takes no connections: bound, so nothing else can listen there.
      closed = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
      sockaddr_in address = {};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      int length = sizeof address;
      ASSERT_EQ(bind(closed, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      ASSERT_EQ(getsockname(closed, reinterpret_cast<sockaddr*>(&address), &length), 0);
      port = ntohs(address.sin_port);
    }
    // Only the silent server is meant to run into the time-out; the others answer
    // whenever a busy machine lets them.
    const bool silent = test.options != nullptr && std::string(test.options) == "--mute";
    events_ = EventRecorder();
    control_.DestroyControl();
    ASSERT_TRUE(OpenControl(port, silent ? 2 : 600));
    CStringList none;
    DWORD start = GetTickCount();
    Compose("ann@example.com", "me@example.com", "", "Subject", "Body", none);
    ASSERT_TRUE(WaitForEnd(events_, 120000));
    if (silent) {
      EXPECT_GE(GetTickCount() - start, 1900u) << "ended before its time-out";
    }
    if (closed != INVALID_SOCKET) closesocket(closed);
    ASSERT_EQ(events_.errors.size(), 1u);
    EXPECT_NE(events_.errors[0].find(test.expected), std::string::npos) << events_.errors[0];
    EXPECT_EQ(events_.cancels, 1);
    EXPECT_TRUE(events_.states.empty());
    EXPECT_FALSE(control_.GetBusy());
    EXPECT_FALSE(server.HasMessage(1));
  }
}

TEST_F(SendTest, CancelStopsATransferWithoutAnError) {
  std::string folder = CaseFolder("cancel");
  UseFreshTempFolder("cancel_tmp");
  SmtpServerDouble server;
  ASSERT_TRUE(server.Start(testkit::JoinPath(folder, "server"), "--mute"));
  // A time-out far beyond the waits below: only Cancel can end the transfer.
  ASSERT_TRUE(OpenControl(server.Port(), 600));
  CStringList none;
  Compose("ann@example.com", "me@example.com", "", "Subject", "Body", none);
  testkit::PumpMessages(300);
  EXPECT_TRUE(control_.GetBusy());
  // A second message while the first is under way is refused, and its headers
  // do not stay behind for the next one.
  Compose("bob@example.com", "me@example.com", "", "Second", "Body", none);
  {
    CDocInput input;
    input.AttachDispatch(control_.GetDocInput());
    CDocHeaders headers;
    headers.AttachDispatch(input.GetHeaders());
    VARIANT count;
    ASSERT_EQ(headers.GetProperty(smtpctl::DISPID_DocHeaders_Count, VT_I4, &count), S_OK);
    EXPECT_EQ(V_I4(&count), 0);
  }
  control_.Cancel();
  ASSERT_TRUE(WaitForEnd(events_, 120000));
  EXPECT_EQ(events_.cancels, 1);
  EXPECT_TRUE(events_.errors.empty());
  EXPECT_FALSE(control_.GetBusy());
  control_.Cancel();  // after the end: nothing happens
}

// Calls a careless caller could make: each is refused at once or ends with the
// error event, and none leaves the control busy.
TEST_F(SendTest, MalformedCallsAreRefusedOrReported) {
  std::string folder = CaseFolder("malformed");
  SmtpServerDouble server;
  ASSERT_TRUE(server.Start(testkit::JoinPath(folder, "server")));
  ASSERT_TRUE(OpenControl(server.Port()));
  CDocInput input;
  input.AttachDispatch(control_.GetDocInput());
  CDocHeaders headers;
  headers.AttachDispatch(input.GetHeaders());
  for (const char* name : {"", "Two Words", "X:Y", "To\r\nBcc", "Tab\tName", "\xE4"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(headers.Add(name, "value"), nullptr);
  }
  CDispatchDriver control;
  {
    // The control itself, by its class, outside the wrapper.
    LPDISPATCH object = nullptr;
    ASSERT_EQ(CoCreateInstance(smtpctl::CLSID_SMTP, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    control.AttachDispatch(object);
  }
  // Too few arguments, a header list that is a number, an object that is no list.
  EXPECT_TRUE(FAILED(control.Invoke(smtpctl::DISPID_SendDoc, DISPATCH_METHOD, nullptr, 0, nullptr)));
  VARIANT args[5];
  for (VARIANT& arg : args) VariantInit(&arg);
  V_VT(&args[1]) = VT_I4;
  V_I4(&args[1]) = 7;
  EXPECT_TRUE(FAILED(control.Invoke(smtpctl::DISPID_SendDoc, DISPATCH_METHOD, args, 5, nullptr)));
  V_VT(&args[1]) = VT_DISPATCH;
  V_DISPATCH(&args[1]) = input.m_lpDispatch;
  EXPECT_TRUE(FAILED(control.Invoke(smtpctl::DISPID_SendDoc, DISPATCH_METHOD, args, 5, nullptr)));
  VARIANT port;
  V_VT(&port) = VT_I4;
  V_I4(&port) = 70000;
  EXPECT_TRUE(FAILED(control.SetProperty(smtpctl::DISPID_RemotePort, port)));
  EXPECT_TRUE(FAILED(control.Invoke(4242, DISPATCH_METHOD, nullptr, 0, nullptr)));

  // A message file that is missing or a folder: the user hears of it.
  for (std::string file : {testkit::JoinPath(folder, "missing.txt"), folder}) {
    SCOPED_TRACE(file);
    events_ = EventRecorder();
    LPDISPATCH collection = input.GetHeaders();
    CDocHeaders fresh;
    fresh.AttachDispatch(collection);
    LPDISPATCH header = fresh.Add("To", "ann@example.com");
    if (header) header->Release();
    header = fresh.Add("From", "me@example.com");
    if (header) header->Release();
    VARIANT call[5];
    for (VARIANT& arg : call) VariantInit(&arg);
    V_VT(&call[1]) = VT_UNKNOWN;
    V_UNKNOWN(&call[1]) = fresh.Get_NewEnum();
    V_VT(&call[3]) = VT_BSTR;
    int length = MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, nullptr, 0);
    V_BSTR(&call[3]) = SysAllocStringLen(nullptr, length - 1);
    MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, V_BSTR(&call[3]), length);
    EXPECT_EQ(control_.SendDoc(call[0], call[1], call[2], call[3], call[4]), S_OK);
    VariantClear(&call[1]);
    VariantClear(&call[3]);
    ASSERT_TRUE(WaitForEnd(events_, 15000));
    ASSERT_EQ(events_.errors.size(), 1u);
    EXPECT_NE(events_.errors[0].find("cannot be read"), std::string::npos) << events_.errors[0];
    EXPECT_FALSE(control_.GetBusy());
  }
  EXPECT_FALSE(server.HasMessage(1));
}

TEST(Composer, WithoutHeaderCollectionOrControlNothingIsSent) {
  CSmtpMailComposer composer(nullptr, nullptr);
  composer.SetHeaders("a@b", "c@d", "", "s", "d");
  int total = 12345;
  EXPECT_EQ(composer.Send(total), 0);
  EXPECT_EQ(total, 12345);
  EXPECT_TRUE(composer.GetMessageId().IsEmpty());
}

TEST(Composer, AddressOperations) {
  struct Case {
    const char* address;
    BOOL numeric;
    const char* bracketed;
  };
  const Case cases[] = {
      {"me@127.0.0.1", TRUE, "me@[127.0.0.1]"},
      {"me@10.0.0", TRUE, "me@[10.0.0]"},
      {"me@example.com", FALSE, "me@[example.com]"},
      {"me@", FALSE, "me@[]"},
      {"plain", FALSE, "plain"},
      {"a@1.2, b@x.y", FALSE, "a@[1.2, b@x.y]"},
      {"me@1.2.3.4 ", FALSE, "me@[1.2.3.4 ]"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.address);
    EXPECT_EQ(IsNumericDomain(test.address), test.numeric);
    EXPECT_STREQ(BracketDomain(test.address), test.bracketed);
  }
  CString id = MakeMessageId("mail.example.com");
  ASSERT_EQ(id.GetLength(), 1 + 14 + strlen(".OvexInternetMail@mail.example.com") + 1);
  EXPECT_EQ(id.Mid(15), ".OvexInternetMail@mail.example.com>");
}

// The encoder's output for lengths around the line and group sizes; the checker
// decodes each with Python and checks the line layout.
TEST(Composer, Base64EncoderWritesLinesOf72) {
  std::string folder = testkit::JoinPath(testkit::TestOut(), "base64");
  CreateDirectoryA(folder.c_str(), nullptr);
  UseFreshTempFolder("base64_tmp");
  const size_t sizes[] = {0, 1, 2, 3, 53, 54, 55, 56, 108, 109, 110, 5400, 70001};
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    std::string input = testkit::JoinPath(folder, std::to_string(size) + ".bin");
    ASSERT_TRUE(testkit::WriteFile(input, Bytes(size, static_cast<unsigned>(size))));
    CBase64Encoder encoder;
    ASSERT_TRUE(encoder.EncodeFile(input.c_str()));
    std::string encoded = testkit::ReadFile(std::string(encoder.GetOutputFile()));
    ASSERT_TRUE(testkit::WriteFile(input + ".b64", encoded));
    size_t fullLines = size / 54;
    size_t rest = size % 54;
    EXPECT_EQ(encoded.size(), fullLines * 74 + (rest + 2) / 3 * 4);
  }
  // Unreadable input fails and leaves nothing behind.
  CString output;
  {
    CBase64Encoder encoder;
    output = encoder.GetOutputFile();
    EXPECT_FALSE(encoder.EncodeFile(""));
    EXPECT_FALSE(encoder.EncodeFile(testkit::JoinPath(folder, "missing.bin").c_str()));
    EXPECT_FALSE(encoder.EncodeFile(folder.c_str()));
  }
  EXPECT_FALSE(testkit::FileExists(std::string(output)));
  EXPECT_TRUE(FilesIn(testkit::JoinPath(testkit::TestOut(), "base64_tmp")).empty());
}

}  // namespace
