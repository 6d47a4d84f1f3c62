/*
 * Builds, signs, validates, saves, transmits, consults and prints the NF-e of one service invoice
 * (Codigo) through the fiscal component held by the service. GerarXML empties the component's note
 * list, and GeraNFe refills it from one statement, grouping rows into notes whose totals a Nota
 * accumulates; SalvaXML then writes each file and stores its key. Enviar checks the service
 * status, sends, reads the answer, stores each authorised protocol, then prints and effects.
 * Imprimir reloads the saved file, so it needs no prior generation, and it empties the list at its
 * end.
 */
#include "invoicing/services/TServicoPVServNFe.h"

#include "invoicing/services/NFeServico.h"
#include "invoicing/services/TServicoPVServEfetivar.h"
#include "sales/orders/RotinasPedido.h"

#include "core/PastasAutomaticas.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "dfe/core/CodigoNumericoGuardado.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/TConfiguracoes.h"
#include "dfe/core/TConsReciDFe.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNFeConsulta.h"
#include "dfe/nfe/TNFeWebService.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/TWebServices.h"
#include "dfe/nfe/issuing/RotinasNFe.h"
#include "dfe/nfe/issuing/TDMNFeMontagem.h"
#include "dfe/nfe/messages/LeituraMensagem.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantList>

#include <exception>
#include <optional>
#include <vector>

using namespace kv::nfe::montagem;

namespace {

// Reads a setting of the session's company by its column name.
QString ValorConf(const char *coluna)
{
    return TextoConfiguracao(coluna, CodigoEmpresa);
}

QString SemAcento(TDataSet *Q, const char *coluna)
{
    // Returns the field's text with its accents removed, which is how names and addresses are
    // sent.
    return RemoveAcentos(Texto(Q, coluna));
}

// Where an invoiced service invoice keeps its key's numeric code; a key
// stored for it before codes were kept gives the code.
constexpr kv::GuardaCodigoNumerico CodigoNumericoServico{
    "nota de serviço",
    R"(select nfeservcnf as codigo,
coalesce(nullif(trim(nfeservchave), ''), nullif(trim(nfeservchave_dpec), ''), nullif(trim(nfeservchave_fsda), ''),
  '') as chave
from nfeserv where nfeservservcod = :0)",
    "update nfeserv set nfeservcnf = :0 where nfeservservcod = :1 and nfeservcnf is null"};

// The folder, created when missing; a folder that cannot be made stops the
// saving with its name.
QString Pasta(const QString &pai, const QString &nome)
{
    // Each call adds one level, so Pasta(Pasta(a, "X"), "7") makes a/X and then a/X/7.
    const QString pasta = QDir(pai).filePath(nome);
    if (!GarantePasta(pasta))
        throw Exception(QStringLiteral("Não foi possível criar o diretório ") + pasta);
    return pasta;
}

// The protocol group of a denied note in the authority's answer to a
// consultation: the situation reader keeps it only for authorised and
// cancelled notes, and a denial has its own protocol.
struct ProtocoloDenegacao {
    QString nProt;
    QDateTime dhRecbto;
};

ProtocoloDenegacao LeProtocoloDenegacao(const QString &resposta)
{
    using namespace kv::mensagemnfe;
    ProtocoloDenegacao p;
    // When the answer has no protNFe or no infProt, the number stays empty and the date stays
    // invalid.
    lerMensagem(resposta, [&p](const TRURoXmlNode *raiz) {
        const TRURoXmlNode *prot = raiz ? filho(raiz, "protNFe") : nullptr;
        if (const TRURoXmlNode *inf = prot ? filho(prot, "infProt") : nullptr) {
            p.nProt = texto(inf, "nProt");
            p.dhRecbto = dataHora(inf, "dhRecbto");
        }
    });
    return p;
}

} // namespace

// What the builder keeps while it adds the rows of one note.
struct TServicoPVServNFe::Nota {
    // The note being filled in the component's list; IniciaNota sets it.
    TNFe *nfe = nullptr;
    // The item values and taxes are summed; vNF is instead overwritten by each row, so the last
    // row's value stands.
    kv::DecimalFixo vServ, vBC, vISS, vPIS, vCOFINS, vNF;
    int modFrete = 0;
    // Like vNF, the freight, transporter, vehicle, date, remark and payment fields take the values
    // of the last row.
    QString transpCNPJ, transpNome, transpIE, transpEndereco, transpMunicipio, transpUF;
    QString placa, placaUF;
    QDate competencia;
    QString observacao;
    QString tipoPagamento, descricaoPagamento;
};

// The component module is built with the address of the service's configuration module.
TServicoPVServNFe::TServicoPVServNFe() : m_dmRuroNFE(&m_dmConfig) {}

TServicoPVServNFe::~TServicoPVServNFe() = default;

void TServicoPVServNFe::mensagem(const QString &texto, int tipo) const
{
    if (OnMensagem)
        OnMensagem(texto, tipo);
}

void TServicoPVServNFe::ConfiguraComponente()
{
    m_dmRuroNFE.ConfiguraComponente();
}

void TServicoPVServNFe::Efetivar()
{
    TServicoPVServEfetivar efetivar(Codigo);
    // The effectivation reports into the same handler, so its progress shows in the same log.
    efetivar.OnMensagem = OnMensagem;
    efetivar.Executar();
}

// ---------------------------------------------------------------- building

void TServicoPVServNFe::GeraNFe()
{
    TRURoNFe &componente = m_dmRuroNFE.RURoNFe1;
    // The list is emptied so that it holds only the notes of this build. The certificate's serial
    // number comes from the company's settings.
    componente.NotasFiscais().Clear();
    componente.Configuracoes()->Certificados()->SetNumeroSerie(ValorConf("conf_cert_num_serie"));

    TQuery q;
    q.SetDatabase(vuzov);
    q.SQL.SetText(SelecaoNotaServico(Codigo, CodigoEmpresa));
    q.Open();
    Nota nota;
    int anterior = 0;
    // Rows of one service invoice (column cNF) must come together, because a change of code closes
    // the open note and starts another. For codes 5, 5, 7: one note gets two items and is closed
    // when 7 arrives, and the note for 7 is closed after the loop.
    for (; !q.Eof(); q.Next()) {
        const int servico = Inteiro(&q, "cNF");
        if (servico != anterior) {
            // The starting value of zero means no note is open yet, so nothing is closed before
            // the first note.
            if (anterior != 0)
                FechaNota(nota);
            nota = Nota();
            IniciaNota(&q, nota);
        }
        AdicionaItem(&q, nota);
        anterior = servico;
    }
    // With no rows, anterior stays 0 and no note is added, which GerarXML then reports.
    if (anterior != 0)
        FechaNota(nota);
}

void TServicoPVServNFe::IniciaNota(TDataSet *Q, Nota &nota)
{
    TRURoNFe &componente = m_dmRuroNFE.RURoNFe1;
    // The note is added to the component's list at once, and every field below is written into it
    // in place.
    TNFe &n = componente.NotasFiscais().Add().NFe();
    nota.nfe = &n;

    TIde &ide = n.ide;
    ide.cUF = Inteiro(Q, "emi_cUF");
    // The destination is internal when the emitter's and the recipient's state codes are equal,
    // and interstate otherwise.
    ide.idDest = Inteiro(Q, "emi_cUF") == Inteiro(Q, "dest_cUF") ? doInterna : doInterestadual;
    ide.natOp = Texto(Q, "natOp");
    ide.indPag = StrToIndicadorPagamento(Texto(Q, "indPag"));
    ide.nNF = Inteiro(Q, "nNF");
    // A code of the note's own, kept with it: the authority refuses the
    // note's number as the code. The statement's cNF is the service invoice.
    ide.cNF = kv::codigoNumericoGuardado(vuzov, CodigoNumericoServico, Inteiro(Q, "cNF"), ide.nNF);
    ide.serie = SerieNumerica(Texto(Q, "serie"), ide.nNF);
    const QDate emissao = Q->FieldByName(QStringLiteral("dEmi"))->AsDate();
    const QDate saida = Q->FieldByName(QStringLiteral("dSaiEnt"))->AsDate();
    const QTime hora = Q->FieldByName(QStringLiteral("hSaiEnt"))->AsDateTime().time();
    // The issue time is midnight of the issue date. The exit time takes the stored hour, or
    // midnight without one, and is set only when the exit date is valid.
    ide.dhEmi = QDateTime(emissao, QTime(0, 0));
    if (saida.isValid())
        ide.dhSaiEnt = QDateTime(saida, hora.isValid() ? hora : QTime(0, 0));
    // hSaiEnt carries only the hour, on a fixed base date.
    if (hora.isValid())
        ide.hSaiEnt = QDateTime(QDate(1899, 12, 30), hora);
    // A stored 0 makes an entry note; any other value makes an exit note.
    ide.tpNF = Inteiro(Q, "tpNF") == 0 ? tnfEntrada : tnfSaida;
    ide.cMunFG = Inteiro(Q, "emi_cMun");
    ide.finNFe = fnNormal;
    ide.tpImp = tiRetrato;
    ide.tpEmis = teNormal;
    ide.procEmi = pe0;
    // The environment is the one the component is configured for.
    ide.tpAmb = componente.Configuracoes()->WebServices()->Ambiente;

    TEmit &emitente = n.emit_;
    emitente.CNPJCPF = Texto(Q, "emi_CNPJ");
    emitente.xNome = SemAcento(Q, "emi_xNome");
    emitente.xFant = SemAcento(Q, "emi_xFant");
    PreencheEndereco(Q, "emi_", emitente.enderEmit);
    emitente.IE = SoDigitos(Texto(Q, "emi_IE"));
    // For an emitter in DF, the municipal registration repeats the state registration.
    if (Texto(Q, "emi_UF") == QLatin1String("DF"))
        emitente.IM = emitente.IE;
    const QString regime =
        RetornaValor(QStringLiteral("select regtribtipo from regtrib join emp on empregtribcod = regtribcod and "
                                    "empparcod =:0"),
                     CodigoEmpresa)
            .toString()
            .trimmed();
    // Only regime 'SN' gives Simples Nacional; any other value, or none, gives the normal regime.
    emitente.CRT = regime == QLatin1String("SN") ? crtSimplesNacional : crtRegimeNormal;

    TDest &dest = n.dest;
    // Only the literal 'ISENTO' marks the recipient as exempt; the IE that is sent holds only its
    // digits.
    dest.indIEDest = Texto(Q, "dest_IE") == QLatin1String("ISENTO") ? ie2 : ie1;
    dest.CNPJCPF = Texto(Q, "dest_CNPJ");
    dest.xNome = SemAcento(Q, "dest_xNome");
    dest.IE = SoDigitos(Texto(Q, "dest_IE"));
    PreencheEndereco(Q, "dest_", dest.enderDest);
    dest.email = Texto(Q, "dest_email");

    TQuery cobranca;
    cobranca.SetDatabase(vuzov);
    cobranca.SQL.SetText(QStringLiteral("select cprdocnum||'/'||cprpgcod as numero,cprpgdvenc,cprpgv,cprpgtccod\n"
                                        "from cpr\n"
                                        "join cprpg on cprcod=cprpgcprcod and cprpgcprempparcod = cprempparcod\n"
                                        "where cprservcod = :0\n"
                                        "order by cprpgcod"));
    // The instalments are read by the service invoice's code (cNF), in instalment order, and they
    // become the note's duplicates.
    cobranca.Params[0].SetAsInteger(Inteiro(Q, "cNF"));
    cobranca.Open();
    // The writer always writes the bill's number, and the schema wants one:
    // the invoice's number, as the counter notes have it.
    if (!cobranca.IsEmpty())
        n.cobr.fat.nFat = QString::number(ide.nNF);
    AdicionaDuplicatas(&cobranca, n);
}

void TServicoPVServNFe::AdicionaItem(TDataSet *Q, Nota &nota)
{
    TNFe &n = *nota.nfe;
    TDetCollectionItem *det = n.det.Add();
    TProd &prod = det->prod;
    // Items are numbered from 1, using the item count after the add.
    prod.nItem = n.det.Count();
    prod.cProd = Texto(Q, "cProd_cod");
    prod.xProd = SemAcento(Q, "xProd");
    prod.NCM = SemAcento(Q, "servncm");
    prod.CFOP = QString::number(Inteiro(Q, "CFOP"));
    prod.uCom = QStringLiteral("UN");
    prod.uTrib = prod.uCom;
    prod.qCom = Fixo(Q, "qCom");
    prod.qTrib = prod.qCom;
    prod.vUnCom = Q->FieldByName(QStringLiteral("vUnCom"))->AsFloat();
    prod.vUnTrib = prod.vUnCom;
    prod.vProd = Fixo(Q, "vProd");
    prod.indTot = itSomaTotalNFe;
    det->infAdProd = SemAcento(Q, "infAdProd");
    // For CFOP 6661 a fuel group is added, with a fixed ANP product code and the recipient's state
    // as the state of consumption.
    if (Inteiro(Q, "CFOP") == 6661) {
        prod.comb.cProdANP = 650101001;
        prod.comb.UFCons = n.dest.enderDest.UF;
    }

    TImposto &imp = det->imposto;
    TISSQN &iss = imp.ISSQN;
    iss.vBC = Fixo(Q, "issqn_vBC");
    iss.vAliq = Fixo(Q, "issqn_vAliq");
    iss.vISSQN = Fixo(Q, "issqn_vISSQN");
    iss.cMunFG = Inteiro(Q, "issqn_cMunFG");
    iss.cListServ = Texto(Q, "issqn_cListServ");
    bool ok = false;
    iss.cSitTrib = StrToISSQNcSitTrib(ok, Texto(Q, "issqn_cSitTrib"));
    iss.cServico = Texto(Q, "issqn_cServico");
    iss.cMun = Inteiro(Q, "issqn_cMun");
    iss.cPais = Inteiro(Q, "issqn_cPais");

    const QString cstPis = Texto(Q, "pis_CST");
    // An unknown CST raises with the value that was searched. Otherwise the PIS and COFINS values
    // are filled by the group that the CST belongs to.
    imp.PIS.CST = dfStrToCSTPIS(ok, cstPis);
    if (!ok)
        throw Exception(QStringLiteral("Erro ao encontrar o valor do CST PIS\r\nValor Buscado : ") + cstPis);
    PreenchePIS(Q, GrupoPISCOFINSServico(cstPis), imp.PIS);
    const QString cstCofins = Texto(Q, "cofins_CST");
    imp.COFINS.CST = dfStrToCSTCOFINS(ok, cstCofins);
    if (!ok)
        throw Exception(QStringLiteral("Erro ao encontrar o valor do CST COFINS\r\nValor Buscado : ") + cstCofins);
    PreencheCOFINS(Q, GrupoPISCOFINSServico(cstCofins), imp.COFINS);

    // These are sums over the items: for items of 100 and 50, vServ comes to 150.
    nota.vServ += prod.vProd;
    nota.vBC += iss.vBC;
    nota.vISS += iss.vISSQN;
    nota.vPIS += Fixo(Q, "pis_vPIS");
    nota.vCOFINS += Fixo(Q, "cofins_vCOFINS");
    nota.vNF = Fixo(Q, "vNF");
    nota.modFrete = Inteiro(Q, "modFrete");
    nota.transpCNPJ = Texto(Q, "transp_CNPJ");
    nota.transpNome = Texto(Q, "transp_xNome");
    nota.transpIE = Texto(Q, "transp_IE");
    nota.transpEndereco = Texto(Q, "transp_xEnder");
    nota.transpMunicipio = Texto(Q, "transp_xMun");
    nota.transpUF = Texto(Q, "transp_UF");
    nota.placa = Texto(Q, "vei_placa");
    nota.placaUF = Texto(Q, "vei_UF");
    nota.competencia = Q->FieldByName(QStringLiteral("issqn_dtCompet"))->AsDate();
    nota.observacao = Texto(Q, "obs");
    nota.tipoPagamento = Texto(Q, "pag_tctipo");
    nota.descricaoPagamento = Texto(Q, "pag_tcdes");
}

void TServicoPVServNFe::FechaNota(Nota &nota)
{
    TNFe &n = *nota.nfe;
    // The note's total is the vNF of its last row. The ISSQN totals are the item sums, and the
    // competence date is set at midnight.
    n.total.ICMSTot.vNF = nota.vNF;
    TISSQNtot &iss = n.total.ISSQNtot;
    iss.vServ = nota.vServ;
    iss.vBC = nota.vBC;
    iss.vISS = nota.vISS;
    iss.vPIS = nota.vPIS;
    iss.vCOFINS = nota.vCOFINS;
    iss.dCompet = QDateTime(nota.competencia, QTime(0, 0));
    // No special municipal regime is known of the company: none is claimed.
    iss.cRegTrib = rtNenhum;
    // Layout 4.00 refuses a note without payment group: the collection type
    // of the service invoice gives it, as for the counter notes.
    PreenchePagamento(n, nota.tipoPagamento, nota.descricaoPagamento);

    bool ok = false;
    const TdfModalidadeFrete modalidade = StrToModFrete(ok, QString::number(nota.modFrete));
    // A freight mode the component does not recognise leaves modFrete as it was.
    if (ok)
        n.transp.modFrete = modalidade;
    // The transporter group is filled only when TransportadoraInformada accepts its CNPJ, with
    // accents removed from every field.
    if (TransportadoraInformada(nota.transpCNPJ)) {
        TTransporta &t = n.transp.transporta;
        t.CNPJCPF = RemoveAcentos(nota.transpCNPJ);
        t.xNome = RemoveAcentos(nota.transpNome);
        t.IE = RemoveAcentos(nota.transpIE);
        t.xEnder = RemoveAcentos(nota.transpEndereco);
        t.xMun = RemoveAcentos(nota.transpMunicipio);
        t.UF = RemoveAcentos(nota.transpUF);
    }
    const QString placa = RemoveAcentos(nota.placa);
    // A vehicle is sent only when it has a plate, and its state is sent as stored.
    if (!placa.isEmpty()) {
        n.transp.veicTransp.placa = placa;
        n.transp.veicTransp.UF = nota.placaUF;
    }
    n.infAdic.infCpl = InformacaoComplementarServico(nota.observacao);
}

// ---------------------------------------------------------------- generation

void TServicoPVServNFe::GerarXML()
{
    TNotasFiscais &notas = m_dmRuroNFE.RURoNFe1.NotasFiscais();
    // The list is cleared here as in GeraNFe, so an earlier failed build leaves nothing behind.
    notas.Clear();
    GeraNFe();
    // Nothing built is no file generated: said so, not reported green.
    if (notas.Count() == 0)
        throw Exception(QStringLiteral("Nenhuma NF-e gerada: a nota de serviço %1 não tem serviços de uma operação "
                                       "que emita NF-e.")
                            .arg(Codigo));
    mensagem(QStringLiteral("Gerando..."));
    // The steps run in order: generate, sign, validate, save. A failure at any step raises before
    // anything is saved or any key is stored.
    notas.GerarNFe();
    // The schema requires the signature: the note is validated signed.
    mensagem(QStringLiteral("Assinando..."));
    notas.Assinar();
    mensagem(QStringLiteral("Validando..."));
    notas.Validar();
    SalvaXML();
    // Kind 3 shows the line as a success.
    mensagem(QStringLiteral("Arquivo Gerado"), 3);
}

void TServicoPVServNFe::SalvaXML()
{
    const QString instalacao = ValorConf("confdirinst");
    // An empty setting, or one that does not name a folder, stops the save before any folder is
    // made.
    if (instalacao.isEmpty() || !QFileInfo(instalacao).isDir())
        throw Exception(QStringLiteral("O diretório ") + instalacao + QStringLiteral(" não está acessível."));
    const QString empresa =
        Pasta(Pasta(instalacao, QStringLiteral("XML_AUTOMATICO")), QString::number(CodigoEmpresa));
    // Only 'S' turns on storing the XML's text in the database.
    const bool gravaXmlBanco = ValorConf("conf_grava_xml_bd") == QLatin1String("S");
    const QString pastaXml = ValorConf("conf_dir_arq_xml");

    TNotasFiscais &notas = m_dmRuroNFE.RURoNFe1.NotasFiscais();
    for (int i = 0; i < notas.Count(); ++i) {
        NotaFiscal &nota = notas[i];
        const QString id = nota.NFe().infNFe.Id;
        const QDate emissao = nota.NFe().ide.dhEmi.date();
        // The path is installation/XML_AUTOMATICO/company/year/month, with a zero-padded
        // four-digit year and the month folder named by NomeMesPasta.
        const QString ano = Pasta(empresa, QStringLiteral("%1").arg(emissao.year(), 4, 10, QLatin1Char('0')));
        const QString mes = Pasta(ano, NomeMesPasta(emissao.month()));
        nota.GravarXML(id + QStringLiteral("-nfe.xml"), mes);

        mensagem(QStringLiteral("Atualizando Chave...") + id);
        // Both the key column and the XML id column get the full Id, prefix included, on the row
        // of this service invoice for the session's company.
        ExecutaSQL(QStringLiteral("update nfeserv set nfeservchave = :0,nfeserv_xml_id =:1 where nfeservservcod =:2 "
                                  "and nfeservnfempparcod =:3 "),
                   QVariantList{id, id, Codigo, CodigoEmpresa});

        const QString arquivo = QDir(pastaXml).filePath(RetiraPrefixoChave(id) + QStringLiteral("-nfe.xml"));
        // The text is stored only when the setting is on, the folder setting names an existing
        // folder, and a file named by the key without its prefix exists there.
        if (gravaXmlBanco && !pastaXml.isEmpty() && QFileInfo(pastaXml).isDir() && QFileInfo::exists(arquivo))
            ExecutaSQL(QStringLiteral("update nfeserv set nfeserv_texto_xml = :0 where nfeservservcod= :1"),
                       QVariantList{nota.XMLOriginal, Codigo});
    }
}

// ---------------------------------------------------------------- transmission

void TServicoPVServNFe::Enviar()
{
    TRURoNFe &componente = m_dmRuroNFE.RURoNFe1;
    TWebServices &ws = componente.WebServices();
    // The service status comes first: an unavailable service raises before anything is sent.
    if (!ws.StatusServico().Executar())
        throw Exception(QStringLiteral("STATUS: ") + ws.StatusServico().MensagemRetorno);
    TNFeRecepcao &enviar = ws.Enviar();
    // The batch number sent is "0".
    enviar.Lote = QStringLiteral("0");
    if (!enviar.Executar())
        throw Exception(QStringLiteral("ENVIAR:") + enviar.MensagemRetorno);
    TNFeRetRecepcao &retorno = ws.Retorno();
    retorno.Recibo = enviar.GetRecibo();
    // When the answer cannot be read, it is reported as an error and the method returns: nothing
    // is stored, printed or effected, and no exception is raised.
    if (!retorno.Executar()) {
        mensagem(QStringLiteral("RETORNO:") + retorno.MensagemRetorno, 1);
        return;
    }

    TNotasFiscais &notas = componente.NotasFiscais();
    if (notas.Count() == 0)
        return;
    mensagem(QStringLiteral("Obtendo retorno"));
    // Every authorisation is stored before anything is printed or effected:
    // a printer that fails must not cost a note its protocol.
    std::vector<int> autorizadas;
    for (int i = 0; i < notas.Count(); ++i) {
        // Notes without a protocol number and denied notes are skipped; only the rest have their
        // protocol stored.
        if (notas[i].NFe().procNFe.nProt.isEmpty())
            continue;
        if (StatusDenegacao(notas[i].NFe().procNFe.cStat))
            continue;
        GravaProtocoloEnvio(i);
        autorizadas.push_back(i);
    }
    // Printing and effecting work on the service invoice, whose one note
    // this is.
    if (autorizadas.empty())
        return;
    try {
        // Imprimir reloads the note from the saved file and empties the component's list, which is
        // why it runs only after the loop.
        Imprimir();
    } catch (const std::exception &e) {
        // The note stays authorised and stored, and the service invoice is
        // still effected; only the print is lost.
        mensagem(QStringLiteral("O DANFE não foi impresso: ") + QString::fromUtf8(e.what()), 1);
    }
    Efetivar();
}

void TServicoPVServNFe::GravaProtocoloEnvio(int indice)
{
    TRURoNFe &componente = m_dmRuroNFE.RURoNFe1;
    const TNFeRetRecepcao &retorno = componente.WebServices().Retorno();
    const TRetConsReciDFe &lote = retorno.NFeRetorno();
    // The authority may list the batch's protocols in any order: the note
    // takes the one of its own key.
    const QString chave = RetiraPrefixoChave(componente.NotasFiscais()[indice].NFe().infNFe.Id);
    const TProtDFeCollectionItem *p = nullptr;
    // The first protocol whose key matches is taken; keys are compared without the "NFe" prefix.
    for (int j = 0; j < lote.ProtDFe.Count() && !p; ++j)
        if (lote.ProtDFe.GetItem(j)->chDFe == chave)
            p = lote.ProtDFe.GetItem(j);
    mensagem(QStringLiteral("Gravando protocolo de envio..."));
    // When no protocol matches, or the match has no number, nothing is stored beyond the progress
    // line already shown.
    if (!p || p->nProt.isEmpty())
        return;
    mensagem(QStringLiteral("Dt.:") + DataExibidaProtocolo(p->dhRecbto));
    mensagem(QStringLiteral("Protocolo.:") + p->nProt);
    mensagem(QStringLiteral("Msg:") + p->xMotivo);
    // The key column holds the Id with its prefix, so "NFe" is put back. The reason, status,
    // environment and application version stored are the batch's; the number, date, Id and digest
    // are the note's protocol's.
    ExecutaSQL(QStringLiteral("update nfeserv set nfeserv_infprot_dhrecbto = :0,              nfeserv_infprot_nprot     "
                              "= :1,              nfeserv_infprot_msg       = :2,              nfeserv_infprot_recibo "
                              "   = :3,              nfeserv_infprot_id        = :4,              "
                              "nfeserv_infprot_tpAmb     = :5,              nfeserv_infprot_verAplic  = :6,          "
                              "    nfeserv_infprot_digVal    = :7,              nfeserv_infprot_cStat     = :8 where "
                              "nfeservchave =:9"),
               QVariantList{DataHoraProtocolo(p->dhRecbto), p->nProt, lote.xMotivo, retorno.GetRecibo(), p->Id,
                            CodigoAmbiente(lote.tpAmb), lote.verAplic, p->digVal, QString::number(lote.cStat),
                            QStringLiteral("NFe") + p->chDFe});
}

void TServicoPVServNFe::Consultar()
{
    // Only the digits of the stored key are used. No key, or a key with no digits, raises before
    // the authority is asked.
    const QString chave = SoDigitos(
        RetornaValor(QStringLiteral("select nfeservchave from nfeserv where nfeservservcod = :0"), Codigo).toString());
    if (chave.isEmpty())
        throw Exception(QStringLiteral("CHAVE INVÁLIDA / SEM XML"));

    TNFeConsulta &consulta = m_dmRuroNFE.RURoNFe1.WebServices().Consulta();
    consulta.SetNFeChave(chave);
    consulta.Executar();
    const QString id = QStringLiteral("NFe") + chave;
    // This date is the one shown at the end, unless a denial's protocol has to be read from the
    // raw answer.
    QDateTime recebimento = consulta.DhRecbto;
    // Only an answer about this very note is stored or effects.
    const std::optional<QString> recusa = RecusaSituacaoNFe(consulta, chave);
    if (recusa) {
        mensagem(*recusa, 1);
    } else if (StatusDenegacao(consulta.cStat)) {
        QString protocolo = consulta.Protocolo;
        // When the consultation gives no protocol for a denial, the number and date are taken from
        // its raw answer.
        if (protocolo.isEmpty()) {
            const ProtocoloDenegacao lido = LeProtocoloDenegacao(consulta.RespostaDados);
            protocolo = lido.nProt;
            recebimento = lido.dhRecbto;
        }
        const QString guardada =
            RetornaValor(QStringLiteral("select coalesce(nfeserv_infdeneg_nprot, '') from nfeserv where nfeservchave "
                                        "= :0 and nfeservnfempparcod = :1"),
                         QVariantList{id, CodigoEmpresa})
                .toString();
        // A denial protocol that is already stored is kept, so only the first one is written.
        if (guardada.isEmpty())
            ExecutaSQL(QStringLiteral("update nfeserv set nfeserv_infdeneg_dhrecbto =:0,                   "
                                      "nfeserv_infdeneg_nprot =:1,                   nfeserv_infdeneg_msg =:2 where "
                                      "nfeservchave =:3 and       nfeservnfempparcod = :4 "),
                       QVariantList{DataExibidaProtocolo(recebimento), protocolo, consulta.xMotivo, id, CodigoEmpresa});
    } else {
        const TProcNFe &p = consulta.protNFe();
        // Any other answer stores the protocol and effects the service invoice, but only when it
        // carries a protocol number.
        if (!p.nProt.isEmpty()) {
            ExecutaSQL(QStringLiteral("update nfeserv set nfeserv_infprot_dhrecbto = :0,              "
                                      "nfeserv_infprot_nprot     = :1,              nfeserv_infprot_msg       = :2, "
                                      "             nfeserv_infprot_tpAmb     = :3,              "
                                      "nfeserv_infprot_verAplic  = :4,              nfeserv_infprot_digVal    = :5, "
                                      "             nfeserv_infprot_cStat     = :6 where nfeservchave =:7"),
                       QVariantList{DataHoraProtocolo(p.dhRecbto), p.nProt, p.xMotivo, CodigoAmbiente(p.tpAmb),
                                    p.verAplic, p.digVal, QString::number(p.cStat),
                                    QStringLiteral("NFe") + SoDigitos(p.chNFe)});
            Efetivar();
        }
    }
    // Status, reason and date are shown for every answer, refused ones included.
    mensagem(QString::number(consulta.cStat));
    mensagem(consulta.xMotivo);
    mensagem(DataExibidaProtocolo(recebimento));
}

// ---------------------------------------------------------------- printing

void TServicoPVServNFe::Imprimir()
{
    // The key is read for the session's company and reduced to its digits; the file is looked for
    // in the configured XML folder under that key.
    const QString chave = SoDigitos(
        RetornaValor(QStringLiteral("select nfeservchave from nfeserv where nfeservservcod =:0 and nfeservnfempparcod "
                                    "= :1 "),
                     QVariantList{Codigo, CodigoEmpresa})
            .toString());
    const QString arquivo = QDir(ValorConf("conf_dir_arq_xml")).filePath(chave + QStringLiteral("-nfe.xml"));
    if (!QFileInfo::exists(arquivo))
        throw Exception(QStringLiteral("Arquivo: ") + arquivo + QStringLiteral(" não encontrado"));

    TNotasFiscais &notas = m_dmRuroNFE.RURoNFe1.NotasFiscais();
    notas.Clear();
    notas.LoadFromFile(arquivo);
    mensagem(QStringLiteral("Carregando Arquivo XML"));
    // A file that loads no note raises the same message as a missing file.
    if (notas.Count() == 0)
        throw Exception(QStringLiteral("Arquivo: ") + arquivo + QStringLiteral(" não encontrado"));

    TNFe &n = notas[0].NFe();
    // The stored protocol is found by recipient document, number, series and company, not by the
    // key.
    const QVariantList protocolo =
        RetornaValor(QStringLiteral("select nfeserv_infprot_nprot,nfeserv_infprot_cstat,nfeserv_infprot_dhrecbto from "
                                    "nfeserv      join par on parcod  = nfeservnfparcod where parcnpjcpf              = "
                                    ":0       and nfeservnfnum        = :1       and nfeservnfserie      = :2       and "
                                    "nfeservnfempparcod  = :3"),
                     QVariantList{n.dest.CNPJCPF, n.ide.nNF, QString::number(n.ide.serie), CodigoEmpresa})
            .toList();
    // A status that is empty or no number is none; the DANFE then shows the
    // note as not authorised.
    bool numero = false;
    const int cStat = protocolo.value(1).toString().trimmed().toInt(&numero);
    // A stored " 100 " gives 100; an empty value or one that is not a number gives 0.
    n.procNFe.cStat = numero ? cStat : 0;
    n.procNFe.nProt = protocolo.value(0).toString();
    // A stored date not in the form yyyy-MM-dd hh:mm:ss gives an invalid date.
    n.procNFe.dhRecbto =
        QDateTime::fromString(protocolo.value(2).toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));

    const QString id = n.infNFe.Id;
    mensagem(QStringLiteral("Imprimindo Nota: ") + id);
    notas.Imprimir();
    mensagem(QStringLiteral("Salvando PDF: ") + id);
    // The DANFE is printed and then saved as a PDF, after which the list is emptied.
    notas.ImprimirPDF();
    notas.Clear();
}
