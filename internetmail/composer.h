// Turns what the user typed into an internet message for the SMTP control: the
// headers go into the control's header collection, the body goes as a text or,
// with attachments, as a temporary multipart/mixed file.
#pragma once
#include "framework.h"
#include "smtpct.h"

class CMailComposer {
 public:
  virtual ~CMailComposer() = default;
  virtual void SetHeaders(CString strTo, CString strFrom, CString strCc, CString strSubject,
                          CString strServer) = 0;
  virtual int Send(int& nTotal) = 0;
};

class CSmtpMailComposer : public CMailComposer {
 public:
  // Takes ownership of `pHeaders` (may be null); `pControl` stays the caller's.
  CSmtpMailComposer(CDocHeaders* pHeaders, Csmtpct* pControl);
  ~CSmtpMailComposer() override;

  void SetHeaders(CString strTo, CString strFrom, CString strCc, CString strSubject, CString strServer) override;
  void SetBody(CString strBody);
  void SetAttachments(const CStringList& attachments);
  int Send(int& nTotal) override;
  void WriteMailFile();

  const CString& GetMailFile() const { return m_strMailFile; }
  const CString& GetMessageId() const { return m_strMessageId; }

 private:
  void AddHeader(LPCSTR lpszName, LPCSTR lpszValue);

  CString m_strBody;
  CStringList m_attachments;
  CString m_strMessageId;
  CString m_strBoundary;
  int m_bHasAttachments = 0;
  CString m_strMailFile;
  CDocHeaders* m_pHeaders;
  Csmtpct* m_pControl;
};

class CMailEncoder {
 public:
  virtual ~CMailEncoder() = default;
  virtual BOOL EncodeFile(const CString& strPath) = 0;
};

// Base64 of RFC 2045: lines of 72 characters, the last one without a line break.
class CBase64Encoder : public CMailEncoder {
 public:
  CBase64Encoder();  // chooses its output file ("mail%04d.tmp")
  ~CBase64Encoder() override;  // deletes the output file
  BOOL EncodeFile(const CString& strPath) override;
  CString GetOutputFile() const { return m_strOutputFile; }
  BOOL EncodeText(const CString& strText, CString& strResult);

 private:
  CString m_strOutputFile;
  char m_szAlphabet[65];
};

// The first free name "<temp folder><prefix>%04d<suffix>" with n = 1, 2, ...; empty
// when the temporary folder is unknown or no name is free.
CString ChooseTempFileName(LPCSTR lpszPrefix, LPCSTR lpszSuffix);

CString MakeMessageId(const CString& strServer);
BOOL IsNumericDomain(const CString& strAddress);
CString BracketDomain(const CString& strAddress);
