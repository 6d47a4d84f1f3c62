#include "printing/EventosRascunho.h"

#include "core/ComponentesDiversos.h"
#include "core/Documentos.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasTexto.h"
#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TFormAguarde.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/RegistroImpressao.h"
#include "printing/TextoImpressao.h"

#include <QDir>

#include <memory>

namespace {

const QString ESC = QStringLiteral("\x1b");  // ESC/P escape

// The keys of the eight draft layouts with their entries' names.
struct ChaveRascunho {
    const char *chave;
    int numero;
    const char *entrada;
};
constexpr ChaveRascunho kRascunhos[] = {
    {"lay0001", 1, "RascunhoLay0001"},
    {"lay0002", 0, "RascunhoLay0002"},
    {"lay0003", 5, "RascunhoLay0003"},
    {"LAY_RASCUNHO_QUIBERA", 2, "RascunhoQuibera"},
    {"LAY_RASCUNHO_BORMIA", 3, "RascunhoBormia"},
    {"LAY_RASCUNHO_FALQUIR", 4, "RascunhoFalquir"},
    {"LAY_RASCUNHO_GUNDERA", 6, "RascunhoGundera"},
    {"LAY_RASCUNHO_SOLTEMA", 7, "RascunhoSoltema"},
};


// One run of the reference layout over the invoices of a statement.
class Lay0001
{
public:
    static constexpr int N = 10;            // items that fill a page exactly
    static constexpr int Largura = 129;     // rules and wrapped observation
    static constexpr int Estouro = 44;      // a target from here starts a page

    Lay0001(const QString &sql) : m_notas(AbreConsulta(sql)) {}

    void Executa(const QString &destino, bool anuncia, bool viaAutorizacao);

private:
    void abreSaida(const QString &destino);
    void fechaSaida();
    void escreveLinha(const QString &texto, int alvo);
    void imprimeNota(bool autorizacao);
    void preparaNota();
    void cabecalho();
    void blocoParcelas();
    void linhaItem();
    void rodape();
    void observacao();
    QString s(TQuery &q, const char *campo) const { return q.FieldByName(QString::fromLatin1(campo))->AsString(); }
    QString n(const char *campo) const { return s(*m_notas, campo); }
    int i(const char *campo) const { return m_notas->FieldByName(QString::fromLatin1(campo))->AsInteger(); }
    kv::Decimal dec(const char *campo) const { return m_notas->FieldByName(QString::fromLatin1(campo))->AsDecimal(); }
    QVariantList chaveNota() const
    {
        return {i("nfnum"), n("nfserie"), i("nfparcod"), i("nfempparcod")};
    }

    std::unique_ptr<TQuery> m_notas;
    std::unique_ptr<TQuery> m_cliente;
    std::unique_ptr<TQuery> m_parcelas;
    std::unique_ptr<TQuery> m_itens;
    int m_clienteAberto = -1;
    std::unique_ptr<kv::SaidaImpressao> m_saida;
    QString m_arquivo;
    QString m_hora;
    int m_rascunhos = 0;

    bool m_autorizacao = false;
    int m_contador = 0;
    int m_itensPagina = 0;
    int m_itensNota = 0;
    int m_totalItens = 0;
    QStringList m_observacao;
    QVariantList m_vendedor;
    QVariantList m_localidade;
};

void Lay0001::abreSaida(const QString &destino)
{
    m_saida = std::make_unique<kv::SaidaImpressao>(destino, m_arquivo);
    m_saida->Abre();
    kv::EnviaConfiguracao(*m_saida, {QByteArray("\x1bx\x00", 3), QByteArray("\x1bP"), QByteArray("\x1b\x0f"),
                                     QByteArray("\x1b\x30"), QByteArray("\x1b\x43\x2c")});
}

void Lay0001::fechaSaida()
{
    if (!m_saida)
        return;
    if (!m_saida->ParaArquivo())
        m_saida->AvancaPagina();
    m_saida->Fecha();
}

void Lay0001::escreveLinha(const QString &texto, int alvo)
{
    if (alvo >= Estouro) {
        if (!m_saida->ParaArquivo()) {
            m_saida->AvancaPagina();
            m_saida->ImprimeLinha(QString());
        }
        alvo = 0;
    }
    if (alvo != 0)
        for (; m_contador < alvo - 1; ++m_contador)
            m_saida->ImprimeLinha(QStringLiteral(" "));
    m_saida->ImprimeLinha(QString(8, u' ') + texto);
    ++m_contador;
}

void Lay0001::preparaNota()
{
    const int cliente = i("nfparcod");
    if (m_clienteAberto != cliente) {
        m_cliente = AbreConsulta(
            QStringLiteral(
                R"(select * from (select cliparcod, pardes, parcnpjcpf, parierg, parfan, cliruaent, clibaient, clinroent, clicepent, mundes, clifoneent, munufsigla, cliloccod from cli join par on parcod = cliparcod left join mun on muncod = climuncodent union all select parcod, pardes, parcnpjcpf, parierg, parfan, parrua, parbai, parnro, parcep, mundes, parfone, munufsigla, null from par left join mun on muncod = parmuncod where not exists (select 1 from cli where cliparcod = parcod)) c where cliparcod = :0)"),
            cliente);
        m_clienteAberto = cliente;
    }
    m_parcelas = AbreConsulta(
        QStringLiteral(
            R"(select cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod from cpr join cprpg on cprpgcprempparcod = cprempparcod and cprpgcprcod = cprcod and cprpgsta <> 'D' where cprtipo = 'CRC' and cprdocnum = :0 and cprdocserie = :1 and cprparcod = :2 and cprempparcod = :3 order by cprpgcprcod, cprpgcod)"),
        chaveNota());
    m_itens = AbreConsulta(
        QStringLiteral(
            R"(select nfiqtde, prodes, uvedes, nfiuveun, nfiprocod, proref, nfivlunit as vun, nfivl, nfinfempparcod from nfi join pro on procod = nfiprocod join uve on uveprocod = procod and uvecod = nfiuvecod where nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 order by prodes)"),
        chaveNota());
    const QString obs = RetornaValor(QStringLiteral("select pvobsnf from pv where pvcod = :0 and pvempparcod = :1"),
                                     QVariantList{i("nfpvcod"), m_itens->IsEmpty()
                                                                    ? 0
                                                                    : m_itens->FieldByName(QStringLiteral("nfinfempparcod"))->AsInteger()})
                            .toString();
    m_observacao = QuebraTexto(obs, Largura, true, false);
    m_totalItens = RetornaValor(QStringLiteral("Select count(*) from nfi where nfinfnum=:0 and nfinfserie=:1 and "
                                               "nfinfparcod=:2 and nfinfempparcod=:3"),
                                chaveNota())
                       .toInt();
    m_vendedor = RetornaValor(
                     QStringLiteral(
                         R"(select pvrcaparcod, pardes, pvfvcodrem, parcel, pvcod from pv join nf on nfpvcod = pvcod and nfempparcod = pvempparcod and nfnum = :0 and nfserie = :1 and nfparcod = :2 and nfempparcod = :3 join par on pvrcaparcod = parcod group by pvrcaparcod, pardes, pvfvcodrem, parcel, pvcod)"),
                     chaveNota())
                     .toList();
    const int localidade = m_cliente->IsEmpty() ? 0 : m_cliente->FieldByName(QStringLiteral("cliloccod"))->AsInteger();
    m_localidade = RetornaValor(QStringLiteral("Select loccod,locdes from loc where loccod = :0"), localidade).toList();
}

void Lay0001::cabecalho()
{
    m_contador = 0;
    m_itensPagina = 1;
    const QString e = QStringLiteral("e");
    if (m_autorizacao)
        escreveLinha(QStringLiteral("AUTORIZACAO DE RECEBIMENTO DE MERCADORIA"), 1);
    escreveLinha(Alinha(QStringLiteral("PEDIDO: ") + kv::Zeros(m_vendedor.value(4).toLongLong(), 7), 30, e, false)
                     + Alinha(QStringLiteral("CONTROLE: ") + kv::Zeros(i("nfnum"), 6), 25, e, false)
                     + Alinha(QStringLiteral("DATA DE EMISSAO: ")
                                  + m_notas->FieldByName(QStringLiteral("nfdtemi"))->AsDateTime().toString(QStringLiteral("dd/MM/yyyy")),
                              30, e, false)
                     + u' ' + m_hora,
                 1);
    const QVariantList operacao =
        RetornaValor(QStringLiteral("Select opnfsta,opnfdes from opnf where opnfcod=:0"), i("nfopnfcod")).toList();
    const QString status = operacao.value(0).toString().trimmed();
    const QString digito = status == QLatin1String("GC") ? QStringLiteral("1")
                           : status == QLatin1String("C") ? QStringLiteral("2")
                           : status == QLatin1String("G") ? QStringLiteral("3")
                                                          : QString();
    escreveLinha(QStringLiteral("OPERACAO : ") + digito + u' ' + operacao.value(1).toString(), 3);
    escreveLinha(Alinha(QStringLiteral("CARREGAMENTO: ") + kv::Zeros(i("nfcarcod"), 7), 30, e, false) + QStringLiteral("PESO: ")
                     + kv::FormataValor(dec("nfpesobruto")),
                 4);
    escreveLinha(QStringLiteral("VENDEDOR: ") + m_vendedor.value(0).toString() + QStringLiteral(" - ")
                     + m_vendedor.value(1).toString(),
                 6);
    auto c = [this](const char *campo) { return m_cliente->IsEmpty() ? QString() : s(*m_cliente, campo); };
    escreveLinha(ESC + QStringLiteral("2") + QStringLiteral("CLIENTE: ")
                     + kv::Zeros(m_cliente->IsEmpty() ? 0 : m_cliente->FieldByName(QStringLiteral("cliparcod"))->AsInteger(), 9)
                     + QStringLiteral(" - ") + c("pardes"),
                 8);
    escreveLinha(QStringLiteral("NOME FANTASIA: ") + c("parfan"), 0);
    escreveLinha(QStringLiteral("C.N.P.J./C.P.F.: ") + FormataCNPJCPF(c("parcnpjcpf")) + QStringLiteral("       I.E.: ")
                     + c("parierg"),
                 0);
    escreveLinha(QStringLiteral("ENDERECO: ") + c("cliruaent") + u' ' + c("clibaient") + u' ' + c("clinroent"), 0);
    escreveLinha(QStringLiteral("CIDADE: ") + c("mundes") + u'-' + c("munufsigla") + QStringLiteral("    CEP: ")
                     + c("clicepent") + QStringLiteral("    FONE: ") + c("clifoneent"),
                 0);
    escreveLinha(QStringLiteral("LOCALIDADE: ") + m_localidade.value(0).toString() + QStringLiteral(" - ")
                     + m_localidade.value(1).toString() + ESC + u'0',
                 0);
    if (RetornaValor(QStringLiteral("select conf_usa_abastecimento from conf where confempparcod = :0"), CodigoEmpresa)
            .toString()
        == QLatin1String("S")) {
        const int cliente = i("nfparcod");
        const int resp = RetornaValor(QStringLiteral("select clirespabas from cli where cliparcod = :0"), cliente).toInt();
        QString texto = QStringLiteral("RESP. ABAST.: ");
        if (resp == 0) {
            texto += QStringLiteral("CLIENTE ");
        } else if (resp == 1) {
            texto += QStringLiteral("ENTREGADOR ");
        } else {
            const QVariantList f = RetornaValor(QStringLiteral("select clirespabasfunparcod,pardes from cli join par on "
                                                               "parcod = clirespabasfunparcod and cliparcod =:0"),
                                                cliente)
                                       .toList();
            texto += f.value(0).toString() + QStringLiteral(" - ") + f.value(1).toString() + ESC + u'0';
        }
        escreveLinha(texto, 0);
    }
    if (!m_autorizacao)
        blocoParcelas();
    QString titulos = Alinha(QStringLiteral("QUANTIDADE"), 12, e, false) + Alinha(QStringLiteral("DESCRICAO"), 35, e, false)
                      + Alinha(QStringLiteral("EMBALAGEM"), 17, e, false) + Alinha(QStringLiteral("UNIDADE"), 9, e, false)
                      + Alinha(QStringLiteral("CODIGO"), 11, e, false) + Alinha(QStringLiteral("REFERENCIA"), 11, e, false);
    if (!m_autorizacao)
        titulos += Alinha(QStringLiteral("PR.UNIT."), 15, QStringLiteral("d"), false)
                   + Alinha(QStringLiteral("PR.TOTAL"), 15, QStringLiteral("d"), false);
    escreveLinha(titulos, m_contador + 2);
    escreveLinha(QStringLiteral(" "), 0);
}

void Lay0001::blocoParcelas()
{
    m_parcelas->First();
    const int tipo = m_parcelas->IsEmpty() ? 0 : m_parcelas->FieldByName(QStringLiteral("cprpgtccod"))->AsInteger();
    escreveLinha(QStringLiteral("COND. PAGAMENTO : ")
                     + RetornaValor(QStringLiteral("Select tcdes from tc where tccod=:0"), tipo).toString(),
                 15);
    escreveLinha(Replica(u'=', Largura), 0);
    if (m_parcelas->IsEmpty())
        return;
    const QString e = QStringLiteral("e");
    QString linha;
    int celulas = 0;
    for (; !m_parcelas->Eof(); m_parcelas->Next()) {
        QString celula = Alinha(s(*m_parcelas, "cprpgcprcod") + u'-' + s(*m_parcelas, "cprpgcod"), 11, e, false)
                         + Alinha(m_parcelas->FieldByName(QStringLiteral("cprpgdvenc"))->AsDateTime().toString(QStringLiteral("dd/MM/yyyy")),
                                  11, e, false)
                         + Alinha(kv::FormataValor(m_parcelas->FieldByName(QStringLiteral("cprpgv"))->AsDecimal()), 8, e, false);
        if (celulas > 0)
            celula = QString(8, u' ') + celula;
        linha += celula;
        if (++celulas == 4) {
            escreveLinha(linha, 0);
            linha.clear();
            celulas = 0;
        }
    }
    escreveLinha(linha, 0);
    escreveLinha(Replica(u'=', Largura), 0);
}

void Lay0001::linhaItem()
{
    TQuery &it = *m_itens;
    const QString e = QStringLiteral("e");
    const QString qtde = kv::FormataValor(it.FieldByName(QStringLiteral("nfiqtde"))->AsDecimal());
    const QString resto = Alinha(s(it, "prodes"), 35, e, true) + Alinha(s(it, "uvedes"), 17, e, true)
                          + Alinha(s(it, "nfiuveun"), 9, e, true)
                          + Alinha(kv::Zeros(it.FieldByName(QStringLiteral("nfiprocod"))->AsInteger(), 7), 11, e, true)
                          + Alinha(s(it, "proref"), 11, e, true);
    if (m_autorizacao)
        escreveLinha(Alinha(qtde, 10, QStringLiteral("d"), true) + QStringLiteral("  ") + resto, 0);
    else
        escreveLinha(Alinha(qtde, 12, e, true) + resto
                         + Alinha(kv::FormataValor(it.FieldByName(QStringLiteral("vun"))->AsDecimal()), 15, QStringLiteral("d"), true)
                         + Alinha(kv::FormataValor(it.FieldByName(QStringLiteral("nfivl"))->AsDecimal()), 15, QStringLiteral("d"), true),
                     0);
}

void Lay0001::rodape()
{
    escreveLinha(Replica(u'=', Largura), 30);
    const QString e = QStringLiteral("e");
    const QString d = QStringLiteral("d");
    escreveLinha(Alinha(QStringLiteral("QTDE DE ITENS: ") + kv::Zeros(m_itensNota, 4), 20, e, false) + QString(80, u' ')
                     + Alinha(QStringLiteral("VALOR PRODUTOS: "), 16, e, false) + Alinha(kv::FormataValor(dec("nfvlpro")), 13, d, false),
                 0);
    const std::pair<const char *, const char *> totais[] = {{"VALOR ICMS-ST : ", "nfvlicmsst"},
                                                            {"VALOR IPI     : ", "nfvlipi"},
                                                            {"VALOR FRETE   : ", "nfvlfrete"},
                                                            {"VALOR TOTAL   : ", "nfvl"}};
    for (const auto &[rotulo, campo] : totais)
        escreveLinha(QString(100, u' ') + Alinha(QString::fromLatin1(rotulo), 16, e, false)
                         + Alinha(kv::FormataValor(dec(campo)), 13, d, false),
                     0);
    observacao();
}

void Lay0001::observacao()
{
    escreveLinha(QStringLiteral(" "), 0);
    escreveLinha(QStringLiteral(" Observacao:"), 0);
    escreveLinha(QStringLiteral(" "), 0);
    for (const QString &l : std::as_const(m_observacao))
        escreveLinha(l, 0);
    m_observacao.clear();
}

void Lay0001::imprimeNota(bool autorizacao)
{
    m_autorizacao = autorizacao;
    preparaNota();
    cabecalho();
    m_itensNota = 0;
    for (m_itens->First(); !m_itens->Eof(); m_itens->Next()) {
        if (m_itensPagina >= N && m_totalItens != N) {
            escreveLinha(Replica(u'-', Largura), 0);
            if (!m_saida->ParaArquivo())
                m_saida->AvancaPagina();
            cabecalho();
        }
        linhaItem();
        ++m_itensNota;
        ++m_itensPagina;
    }
    rodape();
}

void Lay0001::Executa(const QString &destino, bool anuncia, bool viaAutorizacao)
{
    m_hora = DataHoraServidor().toString(QStringLiteral("hh:mm:ss"));
    m_arquivo = QDir(PastaDesktop()).filePath(QStringLiteral("Rascunho.txt"));
    abreSaida(destino);
    for (m_notas->First(); !m_notas->Eof();) {
        imprimeNota(false);
        ++m_rascunhos;
        m_notas->Next();
        if (!m_notas->Eof())
            m_saida->AvancaPagina();
    }
    const bool arquivo = m_saida->ParaArquivo();
    if (!arquivo)
        fechaSaida();
    if (viaAutorizacao) {
        const QString porta =
            RetornaValor(QStringLiteral("Select esiimp from esi where esiserv='AU' and esiempparcod =:0"), CodigoEmpresa)
                .toString();
        if (!porta.isEmpty()) {
            if (porta == kv::DestinoArquivo && arquivo) {
                // The copies follow the drafts in the file, as a document of
                // their own.
                if (m_rascunhos > 0)
                    m_saida->AvancaPagina();
            } else {
                if (arquivo)
                    m_saida->Fecha();
                abreSaida(porta);
            }
            for (m_notas->First(); !m_notas->Eof();) {
                imprimeNota(true);
                ++m_rascunhos;
                m_notas->Next();
                if (!m_notas->Eof())
                    m_saida->AvancaPagina();
            }
            if (!m_saida->ParaArquivo())
                fechaSaida();
        }
    }
    const bool abreArquivo = m_saida->ParaArquivo();
    m_saida->Fecha();
    m_notas.reset();
    m_cliente.reset();
    m_parcelas.reset();
    m_itens.reset();
    if (abreArquivo || arquivo)
        kv::AbreArquivo(m_arquivo);
    if (anuncia) {
        if (m_rascunhos == 1)
            Mensagem(QStringLiteral("Foi impresso um rascunho."), 8);
        else
            Mensagem(QStringLiteral("Foram impressos %1 rascunhos.").arg(m_rascunhos), 8);
    }
}

const ChaveRascunho *chaveConhecida(const QString &chave)
{
    for (const ChaveRascunho &c : kRascunhos)
        if (chave == QLatin1String(c.chave))
            return &c;
    return nullptr;
}

} // namespace

QString SQLRascunho(const QString &filtro)
{
    return QStringLiteral(
               R"(select t.* from (select distinct opnfnat, opnfdes, nfempparcod, nfnum, nfserie, nfparcod, nfopnfcod, nfdtemi, nfdtsai, nfbcicms, nfvlicms, nfbcicmsst, nfvlicmsst, nfvlpro, nfvlfrete, nfvlseguro, nfvloutrasdesp, nfvlipi, nfvl, nfpesoliq, nfpesobruto, nfsta, nfcarcod, nfplpgcod, nfvol, nfpvcod, nfcod, nfcarcod as P_CARCOD, nfcod as P_NFCOD, nfpvcod as P_PVCOD, case when opnfsta in ('GC','C') then 2 else 1 end as P_STA, pvnomecliente, pvecfcpf, nfdtemi as nfdemi, nfdtsai as nfdsai, nfvlicms as nfvicms, nfbcicmsst as nfbcicmssub, nfvlicmsst as nfvicmssub, nfvlpro as nfvp, nfvlfrete as nfvf, nfvlseguro as nfvs, nfvloutrasdesp as nfvodesp, nfvlipi as nfvipi, nfvl as nfvc, nfpesoliq as nfpesol, nfpesobruto as nfpesob, nfcarcod as nfpvcarcod, nfplpgcod as nfppcod from nf join opnf on opnfcod = nfopnfcod and nfsta <> 'EX' and nfempparcod = %1 left join pv on pvcod = nfpvcod and pvempparcod = nfempparcod) t where 1 = 1)")
               .arg(CodigoEmpresa)
           + u'\n' + filtro;
}

void RascunhoLay0001(const QString &sql, const QString &destino, bool anuncia, bool viaAutorizacao)
{
    Lay0001(sql).Executa(destino, anuncia, viaAutorizacao);
}

void ImprimeRascunhoLayout(const QString &layout, const QString &filtro)
{
    const QVariant escolha = EscolheImpressora(QString(), QString());
    if (escolha.typeId() != QMetaType::QVariantList)
        return;
    // The wait form goes away however the run ends.
    std::unique_ptr<TFormAguarde, void (*)(TFormAguarde *)> aguarde(Aguarde(1), [](TFormAguarde *f) {
        if (f) {
            f->Close();
            f->Release();
        }
    });
    QString sql = SQLRascunho(filtro);
    if (!ExisteRegistro(sql + QStringLiteral(" Limit 1;"))) {
        Mensagem(QStringLiteral("Não existe nada a ser impresso."), 8);
        return;
    }
    sql += QStringLiteral(" Order by nfcarcod,nfparcod,nfnum ");
    const ChaveRascunho *conhecida = chaveConhecida(layout);
    if (!conhecida) {
        Mensagem(QStringLiteral("Layout: ") + layout + QStringLiteral(" não configurado no sistema."), 4);
        return;
    }
    const kv::EntradaRascunho entrada = kv::RascunhoPorChave(layout);
    if (!entrada)
        throw Exception(kv::RotinaIndisponivel(QString::fromLatin1(conhecida->entrada)));
    entrada(sql, escolha.toList().value(0).toString(), true, false);
}

namespace kv {

void ImprimeRascunhoConfigurado(const QString &sql, const QString &destino, bool anuncia, bool viaAutorizacao, bool)
{
    const int numero =
        RetornaValor(QStringLiteral("select conflayrascunho from conf where confempparcod=:0"), CodigoEmpresa).toInt();
    for (const ChaveRascunho &c : kRascunhos) {
        if (c.numero == 0 || c.numero != numero)
            continue;
        const EntradaRascunho entrada = RascunhoPorNumero(numero);
        if (!entrada)
            throw Exception(RotinaIndisponivel(QString::fromLatin1(c.entrada)));
        // SOLTEMA has no authorisation copy.
        entrada(sql, destino, anuncia, numero == 7 ? false : viaAutorizacao);
    }
}

} // namespace kv
