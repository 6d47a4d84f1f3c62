#pragma once
// Brazilian document numbers as the screens handle them: CPF and CNPJ typed
// with or without punctuation, their edit masks and printed forms, the
// partner registers' document check with its duplicate test, the state
// registration, the program's own check-digit codes, the access key of
// electronic fiscal documents and the CMC7 line of a cheque. Documents are
// stored without punctuation; an alphanumeric CNPJ keeps its capitals.

#include <QString>
#include <QStringList>
#include <QVariant>

class QLineEdit;
class TDataSet;
class TDataSource;
class TField;

inline const QString MascaraCPF = QStringLiteral("000.000.000-00;0;_");
inline const QString MascaraCNPJ = QStringLiteral("00.000.000/0000-00;0;_");
inline const QString MascaraCNPJAlfanumerico = QStringLiteral("AA.AAA.AAA/AAAA-00;0;_");

// Kind "F" checks a CPF, "J" a CNPJ (numeric, or alphanumeric when it holds
// a letter), "A" a CPF below 12 characters and a CNPJ otherwise; any other
// kind is False. Punctuation is ignored. Shows nothing.
bool ValidaDocumento(const QString &texto, const QString &tipo);
// The same check on the edit's text; a valid numeric number is written back
// in its printed form, an invalid one warns, empties the edit and focuses it.
bool ValidaDocumentoEdit(QLineEdit *edit, const QString &tipo);
// The partner registers' check of parcnpjcpf when it changes: the document
// kind by the active screen, a silent abort after "Informe um ..." when it is
// invalid, and, while inserting, the duplicate test against par (see the
// partner registers for the role dataset "Query<table>").
void ValidaDocumentoCadastro(TDataSource *parceiro, TDataSet *papel);
// Whether a partner's parcnpjcpf is locked on its register: a valid document
// of a partner already stored, being altered (the partner row or its role
// row `papel`, when the screen has one, in edit). A new partner's, also
// after a refused first save, an invalid one or the all-zeros placeholder
// can be typed.
bool DocumentoParceiroTravado(const TDataSet &par, const TDataSet *papel = nullptr);
// The edit mask that suits the field's current document.
void MascaraDocumento(TField *campo);
// 000.000.000-00 for 11 characters, 00.000.000/0000-00 for the others.
QString FormataCNPJCPF(const QString &texto);

// True when the state registration is invalid for the state. "ISENTO" is
// valid. Punctuation is ignored; the leading "P" of a São Paulo rural
// producer is kept.
bool InscricaoEstadualInvalida(const QString &inscricao, const QString &uf);
// The state-registration check behind InscricaoEstadualInvalida, with the
// library entry's contract: 0 when the registration (digits, and the rural
// "P") is valid for the state, 1 otherwise.
int ConsisteInscricaoEstadual(const QString &inscricao, const QString &uf);

// The code followed by two modulus-11 check digits (123 gives 12360).
// Codes have at most seven digits; a longer one raises the conversion error.
int CodigoComDV(int codigo);
// Check digit of the 43 first characters of an access key.
QString DigitoChaveAcesso(const QString &chave43);
bool ValidaChaveAcesso(const QString &chave);
// [bank, agency, account, cheque number] of a CMC7 line, or "" when the line
// is not one.
QVariant DecodificaCMC7(const QString &linha);
// The same for a line that must be one: "Banda CMC7 deve ter 34 caracteres"
// for another length, "CMC7 Inválido" for wrong separators, a conversion
// error for an account that is no number.
QStringList LeCMC7(const QString &linha);
