/*
 * Converts NF-e enumerations to and from their texts and numbers. Most tables are parallel pairs,
 * a text array and a value array matched index by index, read through EnumeradoToStr and
 * StrToEnumerado. The layout-to-schema and schema-name tables are indexed directly by enum value
 * instead, and static_asserts tie their sizes to the last enumerator.
 */
#include "dfe/nfe/VersoesNFe.h"

#include "dfe/core/ConversaoDFe.h"

#include <iterator>

namespace kv::versoesnfe {

// Each text array must stay aligned with its value array; moving one entry changes what every
// following index means.
const char *const cvModeloDF[] = {"55", "65"};
const TdfModeloDF vvModeloDF[] = {moNFe, moNFCe};
const char *const cvVersaoDF[] = {"2.00", "3.00", "3.10", "4.00"};
const TdfVersaoDF vvVersaoDF[] = {ve200, ve300, ve310, ve400};

// Only the layouts that have a web service have a pair: the address layouts
// write the empty text by having none, and an empty name reads as unknown.
const char *const cvServico[] = {
    "NfeRecepcao",     "NfeRetRecepcao",     "NfeCancelamento",    "NfeInutilizacao",    "NfeConsultaProtocolo",
    "NfeStatusServico", "NfeConsultaCadastro", "RecepcaoEvento",    "RecepcaoEvento",     "RecepcaoEvento",
    "NfeConsultaDest", "NfeDownloadNF",      "NfeAutorizacao",     "NfeRetAutorizacao",  "AdministrarCSCNFCe",
    "NFeDistribuicaoDFe", "EventoEPEC"};
// Three event layouts share the name "RecepcaoEvento", so reading that name back cannot tell them
// apart.
const TLayOutNFe vvServico[] = {
    LayNfeRecepcao,      LayNfeRetRecepcao,       LayNfeCancelamento,   LayNfeInutilizacao,
    LayNfeConsultaProtocolo, LayNfeStatusServico, LayNfeConsultaCadastro, LayNfeRecepcaoEvento,
    LayNfeEvento,        LayNfeEventoAN,          LayNfeConsultaDest,   LayNfeDownloadNF,
    LayNfeAutorizacao,   LayNfeRetAutorizacao,    LayAdministrarCSCNFCe, LayNFeDistribuicaoDFe,
    LayEventoEPEC};

// Indexed by the layout's numeric value, so layouts must be numbered from 0 to LayEventoEPEC in
// this exact order.
const TSchemaNFe vvSchemaDoLayOut[] = {
    schNfe,          schconsReciNFe, schcancNFe,    schInutNFe,    schconsSitNFe,  schconsStatServ,
    schconsCad,      schenvEvento,   schenvEvento,  schenvEvento,  schconsNFeDest, schdownloadNFe,
    schNfe,          schretEnviNFe,  schadmCscNFCe, schdistDFeInt, scheventoEPEC};
static_assert(std::size(vvSchemaDoLayOut) == LayEventoEPEC + 1);

// Indexed by the schema's numeric value; the texts keep the "sch" prefix, which SchemaNFeToStr
// drops.
const char *const cvNomeSchema[] = {
    "schErro", "schNfe", "schcancNFe", "schInutNFe", "schEnvCCe", "schEnvEventoCancNFe", "schEnvConfRecebto",
    "schEnvEPEC", "schconsReciNFe", "schconsSitNFe", "schconsStatServ", "schconsCad", "schenvEvento",
    "schconsNFeDest", "schdownloadNFe", "schretEnviNFe", "schadmCscNFCe", "schdistDFeInt", "scheventoEPEC",
    "schCancSubst", "schPedProrrog1", "schPedProrrog2", "schCanPedProrrog1", "schCanPedProrrog2",
    "schManifDestConfirmacao", "schManifDestCiencia", "schManifDestDesconhecimento",
    "schManifDestOperNaoRealizada", "schCompEntrega", "schCancCompEntrega", "schAtorInteressadoNFe",
    "schInsucessoEntregaNFe", "schCancInsucessoEntregaNFe", "schConcFinanceira", "schCancConcFinanceira",
    "schCancGenerico", "schPagIntegLibCredPresAdq", "schImporALCZFM", "schPerecPerdaRouboFurtoTranspContratFornec",
    "schFornecNaoRealizPagAntec", "schSolicApropCredPres", "schDestItemConsPessoal",
    "schPerecPerdaRouboFurtoTranspContratAqu", "schAceiteDebitoApuracaoNotaCredito", "schImobilizacaoItem",
    "schSolicApropCredCombustivel", "schSolicApropCredBensServicos", "schManifPedTransfCredIBSSucessao",
    "schManifPedTransfCredCBSSucessao", "schAtualizacaoDataPrevisaoEntrega"};
static_assert(std::size(cvNomeSchema) == schAtualizacaoDataPrevisaoEntrega + 1);

const char *const cvEventoSchema[] = {
    "e110001", "e110110", "e110111", "e110112", "e110140", "e111500", "e111501", "e111502", "e111503",
    "e210200", "e210210", "e210220", "e210240", "e110130", "e110131", "e110150", "e110192", "e110193",
    "e110750", "e110751", "e112110", "e112120", "e112130", "e112140", "e211110", "e211120", "e211124",
    "e211128", "e211130", "e211140", "e211150", "e212110", "e212120", "e112150"};
const TSchemaNFe vvEventoSchema[] = {
    schCancGenerico,
    schEnvCCe,
    schcancNFe,
    schCancSubst,
    schEnvEPEC,
    schPedProrrog1,
    schPedProrrog2,
    schCanPedProrrog1,
    schCanPedProrrog2,
    schManifDestConfirmacao,
    schManifDestCiencia,
    schManifDestDesconhecimento,
    schManifDestOperNaoRealizada,
    schCompEntrega,
    schCancCompEntrega,
    schAtorInteressadoNFe,
    schInsucessoEntregaNFe,
    schCancInsucessoEntregaNFe,
    schConcFinanceira,
    schCancConcFinanceira,
    schPagIntegLibCredPresAdq,
    schImporALCZFM,
    schPerecPerdaRouboFurtoTranspContratFornec,
    schFornecNaoRealizPagAntec,
    schSolicApropCredPres,
    schDestItemConsPessoal,
    schPerecPerdaRouboFurtoTranspContratAqu,
    schAceiteDebitoApuracaoNotaCredito,
    schImobilizacaoItem,
    schSolicApropCredCombustivel,
    schSolicApropCredBensServicos,
    schManifPedTransfCredIBSSucessao,
    schManifPedTransfCredCBSSucessao,
    schAtualizacaoDataPrevisaoEntrega};
// Both event tables must list the same 34 entries in the same order.
static_assert(std::size(cvEventoSchema) == 34 && std::size(vvEventoSchema) == 34);

} // namespace kv::versoesnfe

using namespace kv::versoesnfe;

QString ModeloDFToStr(TdfModeloDF v) { return EnumeradoToStr<TdfModeloDF>(v, cvModeloDF, vvModeloDF); }
TdfModeloDF StrToModeloDF(bool &ok, const QString &s) { return StrToEnumerado<TdfModeloDF>(ok, s, cvModeloDF, vvModeloDF); }
// Any model other than NFC-e is named "NFe".
QString ModeloDFToNome(TdfModeloDF v) { return v == moNFCe ? QStringLiteral("NFCe") : QStringLiteral("NFe"); }

QString VersaoDFToStr(TdfVersaoDF v) { return EnumeradoToStr<TdfVersaoDF>(v, cvVersaoDF, vvVersaoDF); }

// A value outside the four cases gives 0.0.
double VersaoDFToDbl(TdfVersaoDF v)
{
    switch (v) {
    case ve200: return 2.0;
    case ve300: return 3.0;
    case ve310: return 3.1;
    case ve400: return 4.0;
    }
    return 0.0;
}

// Ranges, not exact matches: 3.05 gives ve300, 3.5 gives ve310, 1.0 gives ve200 and 5.0 gives
// ve400.
TdfVersaoDF DblToVersaoDF(bool &ok, double versao)
{
    ok = true;
    // 3.1 is the same double that VersaoDFToDbl gives for ve310, so the two
    // convert into each other.
    if (versao < 3.0)
        return ve200;
    if (versao < 3.1)
        return ve300;
    if (versao < 4.0)
        return ve310;
    return ve400;
}

double VersaoQrCodeToDbl(TdfVersaoQrCode v)
{
    switch (v) {
    case veqr000: return 0.0;
    case veqr100: return 1.0;
    case veqr200: return 2.0;
    case veqr300: return 3.0;
    }
    return 0.0;
}

QString LayOutToServico(TLayOutNFe v) { return EnumeradoToStr<TLayOutNFe>(v, cvServico, vvServico); }
TLayOutNFe ServicoToLayOut(bool &ok, const QString &s) { return StrToEnumerado<TLayOutNFe>(ok, s, cvServico, vvServico); }

TSchemaNFe LayOutToSchema(TLayOutNFe v)
{
    const auto i = static_cast<std::size_t>(v);
    // A value past the table gives schErro rather than reading out of bounds.
    return i < std::size(vvSchemaDoLayOut) ? vvSchemaDoLayOut[i] : schErro;
}

QString SchemaNFeToStr(TSchemaNFe v)
{
    const auto i = static_cast<std::size_t>(v);
    // Skips the first three characters, so "schconsReciNFe" becomes "consReciNFe"; an out-of-range
    // value gives an empty text.
    return i < std::size(cvNomeSchema) ? QString::fromLatin1(cvNomeSchema[i] + 3) : QString();
}

QString TipoEventoToSchemaStr(TSchemaNFe v) { return EnumeradoToStr<TSchemaNFe>(v, cvEventoSchema, vvEventoSchema); }
