#pragma once
// The 44-character access key of the fiscal documents: building it with its
// check digit, checking it, taking its fields out and printing it.
//
// Layout (positions from 1): 1-2 state code, 3-6 "YYMM" of emission, 7-20
// issuer's CNPJ (or a CPF in 10-20), 21-22 model, 23-25 series, 26-34
// number, 35 emission type, 36-43 numeric code (or site digit + 7 digits),
// 44 check digit.

#include <QString>

#include <functional>

class QDateTime;

// The key of a document. A numeric code of 0 or -1 draws a new one
// (kv::sortearCodigoNumerico); any other negative value counts as 0.
// digitoSite -1 means "no authorising-site digit" (8-digit numeric code); any
// other value is written at position 36 and the code keeps 7 digits.
QString GerarChaveAcesso(int codigoUF, const QDateTime &dataEmissao, const QString &cnpjcpf, int serie,
                         int numero, int tipoEmissao, int codigoNumerico, int modelo, int digitoSite);

// The text from its first digit that is followed by another digit ("NFe" +
// key gives the key); empty when no two digits follow each other. Every
// routine below that takes a key applies it first.
QString ExtrairChaveAcesso(const QString &texto);
// Groups of four characters separated by one blank.
QString FormatarChaveAcesso(const QString &chave);
// Length, check digit, state code, year-month and issuer's document.
bool ValidarChave(const QString &chave);

QString ExtrairModeloChaveAcesso(const QString &chave);
int ExtrairUFChaveAcesso(const QString &chave);
int ExtrairTipoEmissaoChaveAcesso(const QString &chave);
int ExtrairDigitoChaveAcesso(const QString &chave);
int ExtrairSerieChaveAcesso(const QString &chave);
int ExtrairCodigoChaveAcesso(const QString &chave);
// The issuer's CNPJ (14 characters from position 7) or, where the model's
// rules say the issuer is a person, the CPF (11 characters from position 10).
QString ExtrairCNPJCPFChaveAcesso(const QString &chave);

namespace kv {

// Draws a numeric code from 0 to 99999999. The program's generator reads the
// system's cryptographic source (OpenSSL), every code equally likely: the
// code is what keeps a key from being guessed. Tests put in their own to
// make the drawing repeatable.
using GeradorCodigoNumerico = std::function<int()>;
// Installs a generator (an empty one restores the program's) and returns the
// one it replaces.
GeradorCodigoNumerico trocarGeradorCodigoNumerico(GeradorCodigoNumerico gerador);

// The twenty 8-digit codes a drawn key never carries: one digit repeated
// eight times, and eight consecutive ascending digits (wrapping 9 to 0).
bool codigoNumericoProibido(int codigo);

// Whether the key of document `numero` may carry `codigo`: eight digits,
// never the document's number and never one of the codes above (the
// authority refuses such a document).
bool codigoNumericoAceito(int codigo, int numero);

// The one drawing of a key's numeric code: draws until the code is accepted
// for document `numero`. Raises when the random source fails.
int sortearCodigoNumerico(int numero);

// Modulus-11 digit over characters worth their code minus 48, weights 2 to 9
// from the rightmost character leftwards: 11 - r, or 0 when r is 0 or 1.
int digitoModulo11(const QString &texto);

} // namespace kv
