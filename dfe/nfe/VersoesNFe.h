#pragma once
// Models, layout versions, web-service layouts and XML schemas of the NF-e:
// what ties a document to the tax authority's services and to the schema
// files, and their conversion to texts and numbers.

#include <QString>

enum TdfModeloDF { moNFe, moNFCe };
enum TdfVersaoDF { ve200, ve300, ve310, ve400 };
enum TdfVersaoQrCode { veqr000, veqr100, veqr200, veqr300 };
// When the tags of rejections 938 and 906 are forced out: never, only in
// production, only in homologation, always.
enum TForcarGeracaoTag { fgtNunca, fgtSomenteProducao, fgtSomenteHomologacao, fgtSempre };

// The web-service layouts. The three event layouts share one service; the
// last three are the QR-code and consultation addresses, with no service.
enum TLayOutNFe {
    LayNfeRecepcao, LayNfeRetRecepcao, LayNfeCancelamento, LayNfeInutilizacao, LayNfeConsultaProtocolo,
    LayNfeStatusServico, LayNfeConsultaCadastro, LayNfeRecepcaoEvento, LayNfeEvento, LayNfeEventoAN,
    LayNfeConsultaDest, LayNfeDownloadNF, LayNfeAutorizacao, LayNfeRetAutorizacao, LayAdministrarCSCNFCe,
    LayNFeDistribuicaoDFe, LayEventoEPEC, LayURLQRCode, LayURLConsultaNFe, LayURLConsultaNFCe
};

// The schema base name of each value is its name without "sch".
enum TSchemaNFe {
    schErro, schNfe, schcancNFe, schInutNFe, schEnvCCe, schEnvEventoCancNFe, schEnvConfRecebto, schEnvEPEC,
    schconsReciNFe, schconsSitNFe, schconsStatServ, schconsCad, schenvEvento, schconsNFeDest, schdownloadNFe,
    schretEnviNFe, schadmCscNFCe, schdistDFeInt, scheventoEPEC, schCancSubst, schPedProrrog1, schPedProrrog2,
    schCanPedProrrog1, schCanPedProrrog2, schManifDestConfirmacao, schManifDestCiencia,
    schManifDestDesconhecimento, schManifDestOperNaoRealizada, schCompEntrega, schCancCompEntrega,
    schAtorInteressadoNFe, schInsucessoEntregaNFe, schCancInsucessoEntregaNFe, schConcFinanceira,
    schCancConcFinanceira, schCancGenerico, schPagIntegLibCredPresAdq, schImporALCZFM,
    schPerecPerdaRouboFurtoTranspContratFornec, schFornecNaoRealizPagAntec, schSolicApropCredPres,
    schDestItemConsPessoal, schPerecPerdaRouboFurtoTranspContratAqu, schAceiteDebitoApuracaoNotaCredito,
    schImobilizacaoItem, schSolicApropCredCombustivel, schSolicApropCredBensServicos,
    schManifPedTransfCredIBSSucessao, schManifPedTransfCredCBSSucessao, schAtualizacaoDataPrevisaoEntrega
};

// "55" / "65"; reading anything else sets ok to false and gives moNFe.
QString ModeloDFToStr(TdfModeloDF v);
TdfModeloDF StrToModeloDF(bool &ok, const QString &s);
// "NFCe" for moNFCe, "NFe" otherwise (the services-table and folder name).
QString ModeloDFToNome(TdfModeloDF v);

QString VersaoDFToStr(TdfVersaoDF v);
double VersaoDFToDbl(TdfVersaoDF v);
// By range: below 3.0 ve200, below 3.1 ve300, below 4.0 ve310, else ve400;
// every number is found (ok is always set).
TdfVersaoDF DblToVersaoDF(bool &ok, double versao);
double VersaoQrCodeToDbl(TdfVersaoQrCode v);

// The service name of the layout in the services table; empty for the three
// address layouts. Reading is case-blind and the last match wins, so
// "RecepcaoEvento" reads as LayNfeEventoAN; an unknown name sets ok to false
// and gives LayNfeRecepcao.
QString LayOutToServico(TLayOutNFe v);
TLayOutNFe ServicoToLayOut(bool &ok, const QString &s);
TSchemaNFe LayOutToSchema(TLayOutNFe v);
QString SchemaNFeToStr(TSchemaNFe v);
// "e" + the six-digit event code of an event schema; empty for the others.
QString TipoEventoToSchemaStr(TSchemaNFe v);
