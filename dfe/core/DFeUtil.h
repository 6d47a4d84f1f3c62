#pragma once
// Free routines shared by every fiscal document kind: number formats, the
// checks of the codes the layouts carry, and a few text routines around the
// XML (signature test and template, reference Id, cutting one document out
// of a larger text). The access key is in ChaveAcesso.h, the city lookups in
// CidadesIBGE.h.

#include "dfe/core/DFeSSLTipos.h"

#include <QString>

// Trimmed, left-padded with "0" to nine characters (a longer text keeps its
// first nine), shown as "000.000.000".
QString FormatarNumeroDocumentoFiscal(const QString &numero);
// CNPJ "00.000.000/0000-00", CPF "000.000.000-00"; any other length as it is.
QString FormatarCNPJouCPF(const QString &documento);
// The street number trimmed; with ajustar on, one digit gets "00" in front
// and two digits get "0" (so "7" prints as "007").
QString AjustarNumeroLogradouro(bool ajustar, const QString &numero);

// The 27 IBGE state codes, and 90 and 91.
bool ValidarCodigoUF(int codigo);
// The 27 state abbreviations and "EX" (abroad).
bool ValidarUF(const QString &uf);
// An IBGE municipality code: 9999999 (abroad), the nine codes published
// without a valid check digit, or a code of a known state with its digit.
bool ValidarMunicipio(int codigo);
// 1 for a country code of the exception list, 0 for a code whose check
// digit is right, -1 otherwise.
int ValidarCodigoPais(int codigo);
// The mask characters ".", "/" and "-" and surrounding blanks are ignored.
bool ValidarCNPJ(const QString &cnpj);
bool ValidarCPF(const QString &cpf);
// "ISENTO" is accepted for any state; otherwise the registration, without
// ".", "/" and "-", by the rule of that state.
bool ValidarIE(const QString &ie, const QString &uf);
bool ValidarSUFRAMA(const QString &suframa);
// Four digits whose last two (the month) are 01 to 12.
bool ValidarAAMM(const QString &aamm);
// Two letters followed by four digits.
bool ValidarNVE(const QString &nve);
// Model 1, and model 2 from layout 4.00 on.
bool ValidarModeloNFRef(int modelo, double versaoLayout);
bool ValidarListaServicos(int codigo);
// The empty text and "000000000000" stand for "not informed".
bool ValidarNumeroRE(const QString &numeroRE);
bool ValidarDrawback(const QString &drawback);
bool ValidarRECOPI(const QString &recopi);

// True when the text holds a Signature element (any letter case).
bool ContemAssinatura(const QString &xml);
// The value of the identifying attribute found after the start tag of the
// element; empty when there is no such attribute. Raises ERURoDFeException
// when the value's double quotes are missing.
QString ExtrairURIReferencia(const QString &xml, const QString &elemento,
                             const QString &atributo = QStringLiteral("Id"));
// The algorithm identifiers a signature names for its digest and
// canonicalisation.
struct AlgoritmosAssinatura
{
    const char *assinatura;
    const char *digest;
    const char *c14n;
};
AlgoritmosAssinatura AlgoritmosDaAssinatura(TSSLDgst digest, TSSLC14NMode modoC14N);
// The XML-DSig template, with empty digest, signature value and (optionally)
// certificate, to be filled by the signer. idSignature and idSignatureValue
// are written as they are right after their element names (" Id=\"...\"").
QString ModeloAssinaturaXml(const QString &uri, bool comX509Data, const QString &idSignature,
                            TSSLC14NMode modoC14N, const QString &idSignatureValue, TSSLDgst digest);
// One document element cut out of a larger text (a SOAP reply, a processed
// document), with the text's XML declaration in front; empty when absent.
QString ExtrairElementoDFe(const QString &xml, const QString &elemento, const QString &nameSpace);

// Base64 of the SHA-1 digest of the CSRT followed by the access key: the
// 28-character hashCSRT of the technical-responsible group.
QString CalcularHashCSRT(const QString &csrt, const QString &chaveAcesso);

namespace kv {
// Writes the file whole or not at all: the bytes go to a file beside it that
// takes its name only once every byte reached the disk, so a full disk or a
// quota leaves the stored file as it was. Raises BaseException naming the
// file when it cannot be written.
void gravarArquivoInteiro(const QString &arquivo, const QByteArray &bytes);
} // namespace kv
