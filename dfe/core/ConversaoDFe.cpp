/*
 * Converts between the texts of the fiscal XML files and the enumerations for them. It covers
 * state codes, schema names, event types and codes such as emission type, environment, CSTs and
 * modal. Most converters pass parallel lists of texts and values to StrToEnumerado or
 * EnumeradoToStr, so writing and reading use the same pairs. PIS and COFINS build their value list
 * from the enumeration's order. Event types per document kind go through a registry where each
 * kind registers one converter that StrToTpEventoDFe finds by name.
 */
#include "dfe/core/ConversaoDFe.h"

#include <QMutex>
#include <QMutexLocker>

#include <iterator>
#include <vector>

namespace {

// One state's numeric code and abbreviation; the table holds 27 pairs.
struct CdUF
{
    int codigo;
    const char *sigla;
};

const CdUF cdUFs[] = {
    {12, "AC"}, {27, "AL"}, {16, "AP"}, {13, "AM"}, {29, "BA"}, {23, "CE"}, {53, "DF"},
    {32, "ES"}, {52, "GO"}, {21, "MA"}, {51, "MT"}, {50, "MS"}, {31, "MG"}, {15, "PA"},
    {25, "PB"}, {41, "PR"}, {26, "PE"}, {22, "PI"}, {33, "RJ"}, {24, "RN"}, {43, "RS"},
    {11, "RO"}, {14, "RR"}, {42, "SC"}, {35, "SP"}, {28, "SE"}, {17, "TO"}};

// Position in this list is the TSchemaDFe value. The static assertion stops the build when the
// list and the enumeration's last value differ in size.
const char *const cdSchemas[] = {
    "schresNFe", "schresEvento", "schprocNFe", "schprocEventoNFe", "schresCTe", "schprocCTe",
    "schprocCTeOS", "schprocEventoCTe", "schresMDFe", "schprocMDFe", "schprocEventoMDFe",
    "schresBPe", "schprocBPe", "schprocEventoBPe", "schprocGTVe", "schprocCTeSimp"};
static_assert(std::size(cdSchemas) == schprocCTeSimp + 1);

// Literal names of the event types that have one (the folder names of stored
// events); the other types give the empty text.
const char *const cdEventoNomes[] = {
"NaoMapeado", "CCe", "Cancelamento", "ManifDestConfirmacao", "ManifDestCiencia", 
"ManifDestDesconhecimento", "ManifDestOperNaoRealizada", "Encerramento", "EPEC", "InclusaoCondutor", 
"MultiModal", "RegistroPassagem", "RegistroPassagemBRId", "EPECNFe", "RegistroCTe", 
"RegistroPassagemNFeCancelado", "RegistroPassagemNFeRFID", "CTeCancelado", "MDFeCancelado", "VistoriaSuframa", 
"PedProrrog1", "PedProrrog2", "CanPedProrrog1", "CanPedProrrog2", "EventoFiscoPP1", 
"EventoFiscoPP2", "EventoFiscoCPP1", "EventoFiscoCPP2", "RegistroPassagemNFe", "ConfInternalizacao", 
"CTeAutorizado", "MDFeAutorizado", "PrestDesacordo", "GTV", "MDFeAutorizado2", 
"NaoEmbarque", "MDFeCancelado2", "MDFeAutorizadoComCTe", "RegPasNfeProMDFe", "RegPasNfeProMDFeCte", 
"RegPasAutMDFeComCte", "CancelamentoMDFeAutComCTe", "AverbacaoExportacao", "AutCteComplementar", "CancCteComplementar", 
"CTeSubstituicao", "CTeAnulacao", "LiberacaoEPEC", "LiberacaoPrazoCanc", "AutorizadoRedespacho", 
"AutorizadoRedespIntermed", "AutorizadoSubcontratacao", "AutorizadoServMultimodal", "CancelamentoPorSubstituicao", "AlteracaoPoltrona", 
"ExcessoBagagem", "EncerramentoFisco", "ComprEntregaNFe", "CancComprEntregaNFe", "AtorInteressadoNFe", 
"ComprEntregaCTe", "CancComprEntregaCTe", "CancPrestDesacordo", "InsucessoEntregaCTe", "CancInsucessoEntregaCTe", 
"ConcFinanceira", "CancConcFinanceira", "RegistroPassagemMDFe", "CancGenerico", "PagIntegLibCredPresAdq", 
"ImporALCZFM", "PerecPerdaRouboFurtoTranspContratFornec", "FornecNaoRealizPagAntec", "SolicApropCredPres", "PerecPerdaRouboFurtoTranspContratAqu", 
"AceiteDebitoApuracaoNotaCredito", "ImobilizacaoItem", "SolicApropCredCombustivel", "SolicApropCredBensServicos", "ManifPedTransfCredIBSSucessao", 
"ManifPedTransfCredCBSSucessao", "AtualizacaoDataPrevisaoEntrega", "VinculoPagamento", "CancVinculoPgto", };
// Paired position by position with the names above, and both must hold 84 entries. Adding an event
// type means adding it to both lists at the same place.
const TdfTpEvento cdEventoValores[] = {
teNaoMapeado, teCCe, teCancelamento, teManifDestConfirmacao, teManifDestCiencia, 
teManifDestDesconhecimento, teManifDestOperNaoRealizada, teEncerramento, teEPEC, teInclusaoCondutor, 
teMultiModal, teRegistroPassagem, teRegistroPassagemBRId, teEPECNFe, teRegistroCTe, 
teRegistroPassagemNFeCancelado, teRegistroPassagemNFeRFID, teCTeCancelado, teMDFeCancelado, teVistoriaSuframa, 
tePedProrrog1, tePedProrrog2, teCanPedProrrog1, teCanPedProrrog2, teEventoFiscoPP1, 
teEventoFiscoPP2, teEventoFiscoCPP1, teEventoFiscoCPP2, teRegistroPassagemNFe, teConfInternalizacao, 
teCTeAutorizado, teMDFeAutorizado, tePrestDesacordo, teGTV, teMDFeAutorizado2, 
teNaoEmbarque, teMDFeCancelado2, teMDFeAutorizadoComCTe, teRegPasNfeProMDFe, teRegPasNfeProMDFeCte, 
teRegPasAutMDFeComCte, teCancelamentoMDFeAutComCTe, teAverbacaoExportacao, teAutCteComplementar, teCancCteComplementar, 
teCTeSubstituicao, teCTeAnulacao, teLiberacaoEPEC, teLiberacaoPrazoCanc, teAutorizadoRedespacho, 
teAutorizadoRedespIntermed, teAutorizadoSubcontratacao, teAutorizadoServMultimodal, teCancelamentoPorSubstituicao, teAlteracaoPoltrona, 
teExcessoBagagem, teEncerramentoFisco, teComprEntregaNFe, teCancComprEntregaNFe, teAtorInteressadoNFe, 
teComprEntregaCTe, teCancComprEntregaCTe, teCancPrestDesacordo, teInsucessoEntregaCTe, teCancInsucessoEntregaCTe, 
teConcFinanceira, teCancConcFinanceira, teRegistroPassagemMDFe, teCancGenerico, tePagIntegLibCredPresAdq, 
teImporALCZFM, tePerecPerdaRouboFurtoTranspContratFornec, teFornecNaoRealizPagAntec, teSolicApropCredPres, tePerecPerdaRouboFurtoTranspContratAqu, 
teAceiteDebitoApuracaoNotaCredito, teImobilizacaoItem, teSolicApropCredCombustivel, teSolicApropCredBensServicos, teManifPedTransfCredIBSSucessao, 
teManifPedTransfCredCBSSucessao, teAtualizacaoDataPrevisaoEntrega, teVinculoPagamento, teCancVinculoPgto, };
static_assert(std::size(cdEventoNomes) == 84 && std::size(cdEventoValores) == 84);

// The 33 CST texts shared by PIS and COFINS, in the order of their enumerations.
const char *const cdCSTPisCofins[] = {
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55", "56",
    "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"};

// Returns the values 0 to quantos-1 cast to E. A text list can then pair with an enumeration
// declared in the same order without naming every enumerator.
template <typename E>
std::vector<E> cdValoresEmOrdem(int quantos)
{
    std::vector<E> v;
    v.reserve(quantos);
    for (int i = 0; i < quantos; ++i)
        v.push_back(static_cast<E>(i));
    return v;
}

// The registry is filled at start-up and read afterwards; the lock only
// guards against a late registration racing a reader.
QMutex cdRegistroMutex;
// A function-local static, so the list exists whenever first called, even from another file's
// static initialisation.
std::vector<TStrToTpEventoDFe> &cdRegistro()
{
    static std::vector<TStrToTpEventoDFe> registro;
    return registro;
}

} // namespace

QString CodigoUFParaSigla(int codigoUF)
{
    // Linear search: 35 gives "SP", and a code not listed, such as 99, gives the empty text.
    for (const CdUF &uf : cdUFs) {
        if (uf.codigo == codigoUF)
            return QString::fromLatin1(uf.sigla);
    }
    return QString();
}

TSchemaDFe StrToSchemaDFe(const QString &s)
{
    // Only the part before the first underscore counts, and "sch" is added when missing. So
    // "resNFe_v1.01.xsd" and "schresNFe" both give schresNFe. The comparison ignores case.
    const qsizetype sublinhado = s.indexOf(QLatin1Char('_'));
    QString nome = sublinhado >= 0 ? s.left(sublinhado) : s;
    if (!nome.startsWith(QLatin1StringView("sch")))
        nome.prepend(QLatin1StringView("sch"));
    for (std::size_t i = 0; i < std::size(cdSchemas); ++i) {
        if (nome.compare(QLatin1StringView(cdSchemas[i]), Qt::CaseInsensitive) == 0)
            return static_cast<TSchemaDFe>(i);
    }
    // An unknown name raises, quoting the name as normalised, with its "sch" prefix.
    throw ERURoException(QLatin1Char('"') + nome + QStringLiteral("\" não é um valor TSchemaDFe válido."));
}

void RegisterStrToTpEventoDFe(TStrToTpEventoDFeFunc converter, const QString &dfe)
{
    // Kinds are stored upper-case, so "nfe" and "NFe" are one kind. The first converter registered
    // for a kind stays; later ones are ignored.
    const QString nome = dfe.toUpper();
    QMutexLocker trava(&cdRegistroMutex);
    for (const TStrToTpEventoDFe &e : cdRegistro()) {
        if (e.NomeDFe == nome)
            return;
    }
    cdRegistro().push_back(TStrToTpEventoDFe{converter, nome});
}

TdfTpEvento StrToTpEventoDFe(bool &ok, const QString &s, const QString &dfe)
{
    const QString nome = dfe.toUpper();
    TStrToTpEventoDFeFunc converter = nullptr;
    {
        // The lock covers only the search; the converter runs after release, so it may itself use
        // the registry without blocking on this lock.
        QMutexLocker trava(&cdRegistroMutex);
        for (const TStrToTpEventoDFe &e : cdRegistro()) {
            if (e.NomeDFe == nome) {
                converter = e.StrToTpEventoMethod;
                break;
            }
        }
    }
    // An unregistered kind sets ok to false and gives teNaoMapeado.
    if (!converter) {
        ok = false;
        return teNaoMapeado;
    }
    return converter(ok, s);
}

TRURoTipoImpressao dfStrToTpImp(bool &ok, const QString &s)
{
    // Texts "0" to "6" map in order to the print types; example: "4" gives tiNFCe.
    return StrToEnumerado(ok, s, {"0", "1", "2", "3", "4", "5", "6"},
                          {tiSemGeracao, tiRetrato, tiPaisagem, tiSimplificado, tiNFCe, tiMsgEletronica,
                           tiSimplificadoTipo2});
}

QString dfTpEmisToStr(TRURoTipoEmissao v)
{
    // Emission types "1" to "9" in order; example: teOffLine writes as "9".
    return EnumeradoToStr(v, {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
                          {teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP,
                           teOffLine});
}

TRURoTipoEmissao dfStrToTpEmis(bool &ok, const QString &s)
{
    return StrToEnumerado(ok, s, {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
                          {teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP,
                           teOffLine});
}

QString dfTpAmbToStr(TRURoTipoAmbiente v)
{
    // "1" is production, "2" homologation, in both directions.
    return EnumeradoToStr(v, {"1", "2"}, {taProducao, taHomologacao});
}

TRURoTipoAmbiente dfStrToTpAmb(bool &ok, const QString &s)
{
    return StrToEnumerado(ok, s, {"1", "2"}, {taProducao, taHomologacao});
}

TRURoProcessoEmissao dfStrToProcEmi(bool &ok, const QString &s)
{
    return StrToEnumerado(ok, s, {"0", "1", "2", "3", "4"}, {pe0, pe1, pe2, pe3, pe4});
}

QString dfOrigToStr(TOrigemMercadoria v)
{
    // The empty text stands for oeVazio, so an absent origin writes and reads as empty.
    return EnumeradoToStr(v, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ""},
                          {oe0, oe1, oe2, oe3, oe4, oe5, oe6, oe7, oe8, oe9, oeVazio});
}

TOrigemMercadoria dfStrToOrig(bool &ok, const QString &s)
{
    return StrToEnumerado(ok, s, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ""},
                          {oe0, oe1, oe2, oe3, oe4, oe5, oe6, oe7, oe8, oe9, oeVazio});
}

QString dfCSOSNIcmsToStr(TCSOSNIcms v)
{
    // The empty text pairs with csosnVazio; the others are the three-digit CSOSN codes.
    return EnumeradoToStr(v, {"", "101", "102", "103", "201", "202", "203", "300", "400", "500", "900"},
                          {csosnVazio, csosn101, csosn102, csosn103, csosn201, csosn202, csosn203,
                           csosn300, csosn400, csosn500, csosn900});
}

TCSOSNIcms dfStrToCSOSNIcms(bool &ok, const QString &s)
{
    return StrToEnumerado(ok, s, {"", "101", "102", "103", "201", "202", "203", "300", "400", "500", "900"},
                          {csosnVazio, csosn101, csosn102, csosn103, csosn201, csosn202, csosn203,
                           csosn300, csosn400, csosn500, csosn900});
}

// The legacy tables predate CSTs 01, 12, 13, 14, 21, 72, 73 and 74: these
// write as the empty text and are not read.
QString dfCSTICMSToStr(TCSTIcms v)
{
    return EnumeradoToStr(v,
                          {"", "00", "10", "20", "30", "40", "41", "45", "50", "51", "60", "70", "80",
                           "81", "90", "90", "SN", "10", "90", "41", "60", "02", "15", "53", "61", "20"},
                          {cstVazio, cst00, cst10, cst20, cst30, cst40, cst41, cst45, cst50, cst51, cst60,
                           cst70, cst80, cst81, cst90, cst91, cstICMSSN, cstPart10, cstPart90, cstRep41,
                           cstRep60, cst02, cst15, cst53, cst61, cstPart20});
}

TCSTIcms dfStrToCSTICMS(bool &ok, const QString &s)
{
    // Reading uses suffixed texts for the partition and repass variants ("10part", "90part",
    // "41rep", "60rep", "20part") and "91" for cst91. The writer's list gives these as "10", "90",
    // "41", "60", "20" and "90".
    return StrToEnumerado(ok, s,
                          {"", "00", "10", "20", "30", "40", "41", "45", "50", "51", "60", "70", "80",
                           "81", "90", "91", "SN", "10part", "90part", "41rep", "60rep", "02", "15",
                           "53", "61", "20part"},
                          {cstVazio, cst00, cst10, cst20, cst30, cst40, cst41, cst45, cst50, cst51, cst60,
                           cst70, cst80, cst81, cst90, cst91, cstICMSSN, cstPart10, cstPart90, cstRep41,
                           cstRep60, cst02, cst15, cst53, cst61, cstPart20});
}

QString dfCSTPISToStr(TCSTPis v)
{
    // Pairs the n-th text with the enumerator of value n; example: "49", the tenth text, pairs
    // with value 9.
    const auto valores = cdValoresEmOrdem<TCSTPis>(pis99 + 1);
    return EnumeradoToStr<TCSTPis>(v, cdCSTPisCofins, valores);
}

TCSTPis dfStrToCSTPIS(bool &ok, const QString &s)
{
    const auto valores = cdValoresEmOrdem<TCSTPis>(pis99 + 1);
    return StrToEnumerado<TCSTPis>(ok, s, cdCSTPisCofins, valores);
}

TCSTCofins dfStrToCSTCOFINS(bool &ok, const QString &s)
{
    // COFINS reads the same 33 texts against its own enumeration, up to cof99.
    const auto valores = cdValoresEmOrdem<TCSTCofins>(cof99 + 1);
    return StrToEnumerado<TCSTCofins>(ok, s, cdCSTPisCofins, valores);
}

TRegTribISSQN dfStrToRegTribISSQN(bool &ok, const QString &s)
{
    // ISSQN regime "0" is rtNenhum and "1" to "6" follow in order.
    return StrToEnumerado(ok, s, {"0", "1", "2", "3", "4", "5", "6"},
                          {rtNenhum, rt1, rt2, rt3, rt4, rt5, rt6});
}

TindIEDest dfStrToIndIEDest(bool &ok, const QString &s)
{
    // Only "1", "2" and "9" are listed; no text pairs with 3 to 8.
    return StrToEnumerado(ok, s, {"1", "2", "9"}, {ie1, ie2, ie9});
}

TindIncentivo dfStrToIndIncentivo(bool &ok, const QString &s)
{
    return StrToEnumerado(ok, s, {"1", "2"}, {iiSim, iiNao});
}

TSituacaoDFe dfStrToSituacaoDFe(bool &ok, const QString &s)
{
    return StrToEnumerado(ok, s, {"1", "2", "3", "4"}, {sit1, sit2, sit3, sit4});
}

QString dfTpModalToStr(TModal v)
{
    // Modals are two-digit texts: "01" is mdRodoviario and "06" mdMultimodal.
    return EnumeradoToStr(v, {"01", "02", "03", "04", "05", "06"},
                          {mdRodoviario, mdAereo, mdAquaviario, mdFerroviario, mdDutoviario, mdMultimodal});
}

TModal dfStrToTpModal(bool &ok, const QString &s)
{
    return StrToEnumerado(ok, s, {"01", "02", "03", "04", "05", "06"},
                          {mdRodoviario, mdAereo, mdAquaviario, mdFerroviario, mdDutoviario, mdMultimodal});
}

TtpIntegra dfStrToTpIntegra(bool &ok, const QString &s)
{
    // The empty text gives tpiNenhum.
    return StrToEnumerado(ok, s, {"", "1", "2"}, {tpiNenhum, tpi1, tpi2});
}

TIndicadorEx dfStrToIndicadorEx(bool &ok, const QString &s)
{
    // "1" is yes and "0" is no, against the usual order; the empty text means none.
    return StrToEnumerado(ok, s, {"", "1", "0"}, {indExNenhum, indExSim, indExNao});
}

QString dfTpNFToStr(TTipoNF v)
{
    // "0" is entry, "1" exit.
    return EnumeradoToStr(v, {"0", "1"}, {tnfEntrada, tnfSaida});
}

TTipoNF dfStrToTpNF(bool &ok, const QString &s)
{
    return StrToEnumerado(ok, s, {"0", "1"}, {tnfEntrada, tnfSaida});
}

// The legacy code list agrees with the typed one for every event type: the
// code "211120" it once carried has no event type of its own.
QString dfTpEventoToStr(TdfTpEvento v)
{
    // Delegates to TipoEventoToStr, the typed code list.
    return TipoEventoToStr(v);
}

QString dfTpEventoToDescStr(TdfTpEvento v)
{
    // Gives the event type's literal name through the paired lists above; example: teCCe gives
    // "CCe".
    return EnumeradoToStr<TdfTpEvento>(v, cdEventoNomes, cdEventoValores);
}
