#include "printing/LayoutNFTexto.h"

#include "core/Documentos.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/TextoImpressao.h"

#include <utility>

namespace kv {

// Unity builds put several files in one translation unit: this file's
// helpers keep to a namespace of their own.
namespace layoutnf {

const TField *campo(const TQuery *q, const char *nome)
{
    if (!q || !q->Active() || q->IsEmpty())
        return nullptr;
    return q->FieldByName(QString::fromLatin1(nome));
}

QString texto(const TQuery *q, const char *nome)
{
    const TField *f = campo(q, nome);
    return f ? f->AsString() : QString();
}

// The CFOPs of the invoice's items: how many, the one (0 without items), all
// of them joined by "/".
const char *const kCFOPs =
    "select count(distinct nfigtcfopcod), coalesce(min(nfigtcfopcod), 0), "
    "string_agg(distinct nfigtcfopcod::text, '/' order by nfigtcfopcod::text) from nfi where nfinfnum = :0 and "
    "nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3";

// The item tax messages: of a supplier partner (operation types 'DF' and
// 'AR'), of a customer who pays ICMS, or of any partner.
const char *const kMensagensFornecedor =
    "select distinct(nfigtmens) as nfigtmens from nfi join forn on nfinfparcod=forparcod where trim(nfigtmens)<>'' and "
    "nfinfparcod=:0 and nfinfnum=:1 and nfinfserie=:2 and nfinfempparcod=:3 ";
const char *const kMensagensContribuinte =
    "select distinct(nfigtmens) as nfigtmens from nfi join cli on nfinfparcod=cliparcod and clicontricms='S' where "
    "trim(nfigtmens)<>'' and nfinfparcod=:0 and nfinfnum=:1 and nfinfserie=:2 and nfinfempparcod=:3";
const char *const kMensagensTodos =
    "select distinct(nfigtmens) as nfigtmens from nfi where trim(nfigtmens)<>'' and nfinfparcod=:0 and nfinfnum=:1 "
    "and nfinfserie=:2 and nfinfempparcod=:3";

// The partner of the invoice's loading (normally the carrier).
const char *const kCarga =
    "Select pardes,cartf,parcnpjcpf,parrua,parbai,mundes,munufsigla,parierg from car join par on carcod = :0 and "
    "carempparcod = :1 and carparcod = parcod join mun on parmuncod = muncod";

// The invoice's carrier, or its driver.
const char *const kTransportador =
    "Select pardes,parcnpjcpf,parrua,parbai,mundes,munufsigla,parierg from par join mun on parcod=:0 and parmuncod = "
    "muncod";

QString continuacao(int asteriscos)
{
    return Replica(u'*', asteriscos) + QStringLiteral(" Continua ") + Replica(u'*', 6);
}

} // namespace layoutnf

const char *const SqlParceiroNF =
    "Select cliparcod,pardes,parcnpjcpf,parierg,parfan,cliruaent,clibaient,clicepent,mundes,clifoneent,munufsigla,"
    "clicontricms,cliloccod,clihoraent,sabado From par join (select cliparcod,cliruaent,clibaient,clicepent,mundes,"
    "clifoneent,munufsigla,clicontricms,cliloccod,clihoraent,cast(case when clientsab='S' then 'SIM' else 'NAO' end as "
    "char(3)) as sabado  from cli join mun on climuncodent=muncod union (select p.parcod,p.parrua,p.parbai,p.parcep,"
    "mundes,p.parfone,munufsigla,'S' as c,0 as l,cast(' ' as varchar(40)) as h,cast('NAO' as char(3)) as s from par as "
    "p join mun on p.parmuncod=muncod join (select parcod from par except select cliparcod from cli) as p2 on "
    "p.parcod=p2.parcod)) as m on m.cliparcod=parcod where parcod = :0";

const char *const SqlParceiroContatoNF =
    "Select cliparcod,pardes,parcnpjcpf,parierg,parfan,cliruaent,clibaient,clicepent,mundes,clifoneent,munufsigla,"
    "clicontricms,cliloccod,clicontato,clihoraent,sabado From par join (select cliparcod,cliruaent,clibaient,clicepent,"
    "mundes,clifoneent,munufsigla,clicontricms,cliloccod,clicontato,clihoraent,cast(case when clientsab='S' then 'SIM' "
    "else 'NAO' end as char(3)) as sabado  from cli join mun on climuncodent=muncod union (select p.parcod,p.parrua,"
    "p.parbai,p.parcep,mundes,p.parfone,munufsigla,'S' as c,0 as l,cast(' ' as varchar(40)) as contato,cast(' ' as "
    "varchar(40)) as h,cast('NAO' as char(3)) as s from par as p join mun on p.parmuncod=muncod join (select parcod "
    "from par except select cliparcod from cli) as p2 on p.parcod=p2.parcod)) as m on m.cliparcod=parcod where parcod "
    "= :0";

const char *const SqlParcelasNF =
    "Select cprpgcprcod,cprpgcod,cprpgdvenc,cprpgv,cast(case when tctdoc='CH' then 'CH/DH' else tctdoc end as "
    "varchar(5)) as fpgto from cpr join cprpg on cprtipo='CRC' and cprdocnum = :0 and cprdocserie = :1 and cprparcod = "
    ":2 and cprempparcod = :3 and cprpgcprempparcod = cprempparcod and cprpgcprcod = cprcod and cprpgsta <> 'D' join tc "
    "on tccod = cprpgtccod order by cprpgcprcod,cprpgcod";

const char *const SqlItensNF =
    "select nfipprocod, prodes, nfigtcst, nfipuveun, nfiqtde, (nfivt/nullif(nfiqtde,0)) as vun, "
    "nfivt, nfialiqicms, proref, nfippcod, nfigtcfopcod, gtlegenda from nfi join "
    "vw_produto on nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 and nfipprocod = "
    "procod and ssegcod = nfipuvessegcod and estempparcod = nfinfempparcod left join gt on nfigtcod=gtcod Order by "
    "prodes";

const char *const SqlPedidoNF =
    "select pvparcod,pardes,pvpedcli,pvcodrem,parcel,pvdlanc from pv join par on pvcod = :0 and pvempparcod = :1 and "
    "pvparcod=parcod";

int TotalFolhasNF(int itens, int mensagens, int itensPorFolha, int reserva)
{
    const int porFolha = itensPorFolha - reserva;
    const int linhas = itens + mensagens;
    if (linhas == itensPorFolha || porFolha < 1 || linhas == 0)
        return 1;
    return (linhas + porFolha - 1) / porFolha;
}

LayoutNFTexto::LayoutNFTexto(AjustesLayoutNF ajustes)
    : m_ajustes(std::move(ajustes)), QueryParceiro(PreparaConsultaNF(m_ajustes.sqlParceiro)),
      QueryParcelas(m_ajustes.sqlParcelas ? PreparaConsultaNF(m_ajustes.sqlParcelas) : nullptr),
      QueryItens(PreparaConsultaNF(m_ajustes.sqlItens)),
      QueryCarga(PreparaConsultaNF(m_ajustes.transportador ? layoutnf::kTransportador : layoutnf::kCarga))
{
}

LayoutNFTexto::~LayoutNFTexto() = default;

QString LayoutNFTexto::Nota(const char *campo) const
{
    return t->Notas().FieldByName(QString::fromLatin1(campo))->AsString();
}

int LayoutNFTexto::NotaInteiro(const char *campo) const
{
    return t->Notas().FieldByName(QString::fromLatin1(campo))->AsInteger();
}

Decimal LayoutNFTexto::NotaValor(const char *campo) const
{
    return t->Notas().FieldByName(QString::fromLatin1(campo))->AsDecimal();
}

QString LayoutNFTexto::NotaData(const char *campo) const
{
    return t->Notas().FieldByName(QString::fromLatin1(campo))->AsDateTime().toString(QStringLiteral("dd/MM/yyyy"));
}

QString LayoutNFTexto::Parceiro(const char *campo) const
{
    return layoutnf::texto(QueryParceiro.get(), campo);
}

QString LayoutNFTexto::Carga(const char *campo) const
{
    return layoutnf::texto(QueryCarga.get(), campo);
}

QString LayoutNFTexto::Item(const char *campo) const
{
    return layoutnf::texto(QueryItens.get(), campo);
}

Decimal LayoutNFTexto::ItemValor(const char *campo) const
{
    const TField *f = layoutnf::campo(QueryItens.get(), campo);
    return f ? f->AsDecimal() : Decimal();
}

QString LayoutNFTexto::ItemUnitario() const
{
    return ValorUnitarioLinha(ItemValor("nfivt"), ItemValor("nfiqtde"));
}

QString LayoutNFTexto::Pedido(const char *campo) const
{
    return layoutnf::texto(QueryPedido.get(), campo);
}

void LayoutNFTexto::ImprimeLinha(const QString &texto, int linhaDestino)
{
    t->EscreveLinha(texto, linhaDestino);
}

void LayoutNFTexto::ImprimeLinha(const LinhaTexto &linha, int linhaDestino)
{
    QStringList estouros;
    t->EscreveLinha(linha.Resolve(&estouros, LarguraFolha()), linhaDestino);
    VerificaEstouros(estouros);
}

int LayoutNFTexto::itensPorFolha(int operacao, int empresa)
{
    const quint64 chave = (static_cast<quint64>(static_cast<quint32>(operacao)) << 32) | static_cast<quint32>(empresa);
    const auto it = m_itensPorFolha.constFind(chave);
    if (it != m_itensPorFolha.constEnd())
        return *it;
    const int n = RetornaValor(QStringLiteral("Select elqinf from el join eol on eolopnfcod=:0 and eolempparcod=:1 and "
                                              "eollaycod=ellaycod and eolempparcod=elempparcod"),
                               QVariantList{operacao, empresa})
                      .toInt();
    const int rodape = m_ajustes.linhaRodape > 0 ? m_ajustes.linhaRodape : m_ajustes.linhaContinua;
    const int capacidade = CapacidadeFolhaNF(n, m_ajustes.linhaCorpo, rodape, m_ajustes.reserva);
    m_itensPorFolha.insert(chave, capacidade);
    return capacidade;
}

QString LayoutNFTexto::MensagemEmpresa() const
{
    const auto it = m_mensagemEmpresa.constFind(CodigoEmpresa);
    if (it != m_mensagemEmpresa.constEnd())
        return *it;
    const QString m =
        RetornaValor(QStringLiteral("select confmensnf from conf where confempparcod=:0"), CodigoEmpresa).toString();
    m_mensagemEmpresa.insert(CodigoEmpresa, m);
    return m;
}

QStringList LayoutNFTexto::TextosMensagem(bool todosParceiros, bool observacaoNoFim) const
{
    QStringList lista;
    const char *sql = todosParceiros ? layoutnf::kMensagensTodos : layoutnf::kMensagensContribuinte;
    if (TipoOperacao == QLatin1String("DF") || TipoOperacao == QLatin1String("AR")) {
        sql = layoutnf::kMensagensFornecedor;
        if (!observacaoNoFim)
            lista << Nota("nfobs");
    }
    lista << QStringLiteral(" ");
    const auto mensagens = AbreConsulta(QString::fromLatin1(sql),
                                        QVariantList{NotaInteiro("nfparcod"), NotaInteiro("nfnum"), Nota("nfserie"),
                                                     NotaInteiro("nfempparcod")});
    for (; !mensagens->Eof(); mensagens->Next())
        lista << mensagens->FieldByName(QStringLiteral("nfigtmens"))->AsString();
    lista << MensagemEmpresa();
    if (observacaoNoFim)
        lista << Nota("nfobs");
    return lista;
}

void LayoutNFTexto::MontaMensagens()
{
    Mensagens = QuebraTexto(TextosMensagem(false).join(QStringLiteral("\r\n")), 134, true, true);
}

void LayoutNFTexto::MontaMensagensComBranco(int largura, bool observacaoNoFim)
{
    Mensagens = QuebraTexto(TextosMensagem(true, observacaoNoFim).join(QStringLiteral("\r\n")), largura, true, true);
    Mensagens.prepend(QStringLiteral(" "));
}

void LayoutNFTexto::PreparaNota()
{
    const QVariantList chave = t->ChaveNota();
    TipoOperacao = Nota("opnftopnfcod").trimmed();

    const QVariantList cfops = RetornaValor(QString::fromLatin1(layoutnf::kCFOPs), chave).toList();
    const bool diversos = cfops.value(0).toInt() > 1;
    TextoCFOP = diversos ? QStringLiteral("Diversos") : QString::number(cfops.value(1).toInt());
    ListaCFOP = diversos ? QStringLiteral("CFOP: ") + cfops.value(2).toString() : QString();

    MontaMensagens();

    // Consecutive invoices of one partner keep its row, and the
    // substitute's registration of its state.
    const int parceiro = NotaInteiro("nfparcod");
    if (QueryParceiro->Active() && Parceiro("cliparcod").toInt() != parceiro)
        QueryParceiro->Close();
    if (!QueryParceiro->Active()) {
        ReabreConsultaNF(*QueryParceiro, {parceiro});
        IESubstituto = RetornaValor(QStringLiteral("select ufie from uf where ufsigla = :0"), Parceiro("munufsigla"))
                           .toString();
    }

    if (QueryParcelas)
        ReabreConsultaNF(*QueryParcelas, chave);
    ReabreConsultaNF(*QueryItens, chave);

    ItensPorFolha = itensPorFolha(NotaInteiro("nfopnfcod"), NotaInteiro("nfempparcod"));
    // The body as it prints (an item without its product row prints no
    // line), so that the page counter names exactly the pages printed.
    const int itens = LinhasItens();
    LinhasCorpo = itens + static_cast<int>(Mensagens.size());
    TotalFolhas = TotalFolhasNF(itens, static_cast<int>(Mensagens.size()), ItensPorFolha, m_ajustes.reserva);

    if (m_ajustes.transportador) {
        const int transportador = NotaInteiro("nftranspcod");
        ReabreConsultaNF(*QueryCarga, {transportador >= 1 ? transportador : NotaInteiro("nfmotcod")});
    } else {
        ReabreConsultaNF(*QueryCarga, {NotaInteiro("nfpvcarcod"), NotaInteiro("nfempparcod")});
    }
    FretePorConta = Nota("nftf").trimmed() == QLatin1String("C") ? u'1' : u'2';

    QueryItens->First();
    QueryPedido = AbreConsulta(QString::fromLatin1(m_ajustes.sqlPedido),
                               QVariantList{Item("nfippcod").toInt(), NotaInteiro("nfempparcod")});
    CodigoVendedor = Pedido("pvparcod").toInt();
    NomeVendedor = Pedido("pardes");
    PedidoCliente = Pedido("pvpedcli");
    CodigoRemessa = Pedido("pvcodrem");
    CelularVendedor = Pedido("parcel");
    const TField *data = layoutnf::campo(QueryPedido.get(), "pvdlanc");
    DataPedido = data ? data->AsDateTime().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

int LayoutNFTexto::LinhasItens() const
{
    // An item whose figure continues on the next line takes two.
    int linhas = 0;
    for (QueryItens->First(); !QueryItens->Eof(); QueryItens->Next())
        linhas += static_cast<int>(LinhasDoItem(nullptr).size());
    return linhas;
}

QStringList LayoutNFTexto::LinhasDoItem(QStringList *estouros) const
{
    return LinhaItem().ResolveLinhas(estouros, LarguraFolha(), true);
}

void LayoutNFTexto::IniciaFolha()
{
    t->Contador = 0;
    LinhasFolha = 1;
    if (!m_ajustes.avancoCabecalho.isEmpty() && (m_ajustes.avancoNoArquivo || !t->ParaArquivo()))
        t->Escreve(m_ajustes.avancoCabecalho);
}

void LayoutNFTexto::VerificaFolha(int asteriscos, int linhas)
{
    const int porFolha = ItensPorFolha - m_ajustes.reserva;
    if (LinhasCorpo == ItensPorFolha || porFolha < 1 || LinhasFolha + linhas - 1 <= porFolha)
        return;
    NovaFolha(TextoContinua(asteriscos));
}

QString LayoutNFTexto::TextoContinua(int asteriscos) const
{
    return layoutnf::continuacao(asteriscos);
}

void LayoutNFTexto::NovaFolha(const QString &continua)
{
    if (!continua.isNull())
        ImprimeLinha(continua, m_ajustes.linhaContinua);
    ImprimeRodape(2);
    if (m_ajustes.quebraNoArquivo && t->ParaArquivo())
        t->Escreve(QByteArray("\x0c"));
    else
        t->AvancaFolha();
    ++Folha;
    ImprimeCabecalho();
}

void LayoutNFTexto::ImprimeItem()
{
    QStringList estouros;
    const QStringList linhas = LinhasDoItem(&estouros);
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        ImprimeLinha(linhas[i], i == 0 ? m_ajustes.linhaCorpo : 0);
        ++LinhasFolha;
    }
    VerificaEstouros(estouros);
    QtdeTotal += ItemValor("nfiqtde");
}

void LayoutNFTexto::ImprimeItens()
{
    for (QueryItens->First(); !QueryItens->Eof(); QueryItens->Next()) {
        VerificaFolha(m_ajustes.asteriscosItem, static_cast<int>(LinhasDoItem(nullptr).size()));
        ImprimeItem();
    }
}

void LayoutNFTexto::ImprimeNota(TrabalhoNotaFiscal &trabalho)
{
    t = &trabalho;
    PreparaNota();
    Folha = 1;
    ImprimeCabecalho();
    QtdeTotal = Decimal();
    ImprimeItens();
    while (!Mensagens.isEmpty()) {
        VerificaFolha(m_ajustes.asteriscosMensagem);
        ImprimeLinha(Mensagens.takeFirst(), m_ajustes.linhaMensagem ? m_ajustes.linhaMensagem : m_ajustes.linhaCorpo);
        ++LinhasFolha;
    }
    ImprimeRodape(1);
}

void LayoutNFTexto::JuntaParcelas(int porLinha, int linhaDestino, const QString &prefixo, const QString &entre)
{
    if (!QueryParcelas)
        return;
    LinhaTexto linha;
    int naLinha = 0;
    int escritas = 0;
    const auto escreve = [&] {
        ImprimeLinha(prefixo + linha, escritas == 0 ? linhaDestino : 0);
        ++escritas;
        linha = LinhaTexto();
        naLinha = 0;
    };
    for (QueryParcelas->First(); !QueryParcelas->Eof() && escritas < 2; QueryParcelas->Next()) {
        if (naLinha > 0)
            linha += entre;
        linha += Parcela();
        if (++naLinha == porLinha)
            escreve();
    }
    if (naLinha > 0 && escritas < 2)
        escreve();
}

QString LayoutNFTexto::TextoFolha(const QString &separador) const
{
    return QStringLiteral("FOLHA ") + Zeros(Folha, 2) + separador + Zeros(TotalFolhas, 2);
}

QString LayoutNFTexto::Documento(const QString &numero)
{
    return numero.trimmed().isEmpty() ? QString() : FormataCNPJCPF(numero);
}

QString LayoutNFTexto::MarcaSaida(int largura) const
{
    const bool entrada = Nota("opnfnat").trimmed() == QLatin1String("E");
    return Alinha(QStringLiteral("X"), largura, entrada ? QStringLiteral("d") : QStringLiteral("e"), true);
}

LinhaTexto LayoutNFTexto::ValoresNota(std::initializer_list<const char *> campos, std::initializer_list<int> larguras,
                                      const QString &entre) const
{
    LinhaTexto linha;
    auto largura = larguras.begin();
    for (const char *campo : campos) {
        if (largura != larguras.begin())
            linha += entre;
        linha += Figura(FormataValor(NotaValor(campo)), *largura++, u'd', QString::fromLatin1(campo));
    }
    return linha;
}

QString LayoutNFTexto::TextoParceiro() const
{
    return FormataCNPJCPF(Parceiro("parcnpjcpf")) + QStringLiteral(" - ") + Parceiro("parfan") + QStringLiteral(" - ")
           + Parceiro("cliparcod");
}

QString LayoutNFTexto::TextoDevolucao() const
{
    return QStringLiteral("Dev.NF:") + Zeros(NotaInteiro("nfdevnum"), 6) + u'-' + Nota("nfdevserie");
}

void LayoutNFTexto::ImprimeLinhasPedido(const QStringList &rotulos, const QList<int> &larguras, int linhaDestino,
                                        const QString &prefixo)
{
    ImprimeLinha(prefixo + Figura(rotulos.value(0) + Zeros(NotaInteiro("nfpvcarcod"), 4), larguras.value(0), u'e',
                                  QStringLiteral("nfpvcarcod")),
                 linhaDestino);
    ImprimeLinha(prefixo + Figura(rotulos.value(1) + Zeros(PedidoUltimoItem(), 4), larguras.value(1), u'e',
                                  QStringLiteral("nfippcod")));
    ImprimeLinha(prefixo
                 + Corta(rotulos.value(2) + NomeVendedor + QStringLiteral(" - Cel.: ") + CelularVendedor,
                         larguras.value(2)));
    if (NotaInteiro("nfdevnum") > 0)
        ImprimeLinha(prefixo + Corta(TextoDevolucao(), larguras.value(3)));
}

QStringList LayoutNFTexto::LinhasCliente() const
{
    QStringList linhas{QStringLiteral("Car.: ") + Zeros(NotaInteiro("nfpvcarcod"), 4),
                       QStringLiteral("Fantasia: ") + Parceiro("parfan"),
                       QStringLiteral("Ped.Cli.: ") + PedidoCliente,
                       QStringLiteral("Contato: ") + Parceiro("clicontato")};
    if (NotaInteiro("nfdevnum") > 0)
        linhas << TextoDevolucao();
    return linhas;
}

int LayoutNFTexto::PedidoUltimoItem() const
{
    if (QueryItens->IsEmpty())
        return 0;
    QueryItens->Last();
    return Item("nfippcod").toInt();
}

} // namespace kv
