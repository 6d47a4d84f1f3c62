#include "dfe/cte/app/TServicoCTe.h"

#include "core/GanchosImpressao.h"
#include "core/GanchosReceber.h"
#include "core/RotinasDominio.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "dfe/cte/app/RegrasCTe.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"

#include <QVariantList>

namespace {

TField *coluna(const TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

// The title and its instalments as the CT-e gives them.
kv::TituloReceber tituloDoCTe(const TDMCTe &dm, const DadosOperacao &operacao, const QDateTime &momento)
{
    const TQuery &c = dm.QCTe;

    kv::TituloReceber t;
    t.empresa = coluna(c, "cteempparcod")->AsInteger();
    t.tipo = QStringLiteral("CRC");
    t.modulo = QStringLiteral("FT");
    t.parceiro = coluna(c, "ctedestparcod")->AsInteger();
    t.documento = coluna(c, "ctenum")->AsInteger();
    t.serie = coluna(c, "cteserie")->AsString();
    t.previsao = QStringLiteral("N");
    t.emissao = momento;
    t.valorTotal = coluna(c, "ctevl")->AsDecimal();
    t.funcionario = CodigoUsuario;
    t.representante = 0;
    t.devedor = t.parceiro;
    t.carteira = 1;
    t.conta = operacao.conta;
    t.centroCusto = operacao.centroCusto;
    t.notaFiscal = QString::number(t.documento);
    t.cte = coluna(c, "ctecod")->AsInteger();

    TQuery &p = const_cast<TQuery &>(dm.QCTePlpg);
    for (p.First(); !p.Eof(); p.Next()) {
        kv::ParcelaTituloReceber parcela;
        parcela.numero = coluna(p, "cteplpgparc")->AsInteger();
        parcela.vencimento = coluna(p, "cteplpgdtvenc")->AsDate();
        parcela.valor = coluna(p, "cteplpgv")->AsDecimal();
        parcela.tipoCobranca = coluna(p, "cteplpgtccod")->AsInteger();
        parcela.status = QStringLiteral("A");
        parcela.funcionario = CodigoUsuario;
        parcela.lancamento = momento;
        t.parcelas.push_back(parcela);
    }
    return t;
}

} // namespace

TServicoCTeFaturar::TServicoCTeFaturar(int Codigo, std::function<QDateTime()> Relogio)
    : m_codigo(Codigo)
    , m_relogio(Relogio ? std::move(Relogio) : [] { return QDateTime::currentDateTime(); })
{
    m_dmCTe.Relogio = m_relogio;
}

TServicoCTeFaturar::~TServicoCTeFaturar() = default;

void TServicoCTeFaturar::Faturar()
{
    const QDateTime momento = m_relogio();
    TControleTransacao::IniciarTransacao(this);
    try {
        // The status is decided on the locked row, not on a cached copy: a
        // second workstation numbering the same CT-e waits here and then
        // finds it numbered; a cancelled CT-e is refused and draws nothing.
        if (!regrascte::TravarParaAcao(m_codigo, regrascte::AcaoCTe::Numerar)) {
            TControleTransacao::ConfirmarTransacao(this);
            return;
        }
        if (!RetornaValor(QStringLiteral("select to_regprocedure('f_seqnf(integer,integer)') is not null")).toBool())
            kv::RecusaRotinaIndisponivel("f_seqnf");

        m_dmCTe.Abrir(m_codigo);
        TQuery &c = m_dmCTe.QCTe;
        const QVariantList numeracao =
            RetornaValor(QStringLiteral("select numero,serie from f_seqnf(:0,:1)"),
                         QVariantList{CodigoEmpresa, coluna(c, "cteopnfcod")->AsInteger()})
                .toList();
        if (numeracao.value(0).toInt() <= 0)
            throw Exception(QStringLiteral("Não foi possível obter o numero e a série para esse CTe"));

        // Written on the row locked above, which the rule found entered and
        // unnumbered.
        ExecutaSQL(QStringLiteral("update cte set ctenum = :0, cteserie = :1, ctesta = 'FT', ctealtusuparcod = :2, "
                                  "ctealthorario = :3 where ctecod = :4"),
                   QVariantList{numeracao.value(0).toInt(), numeracao.value(1).toString(), CodigoUsuario, momento,
                                m_codigo});
        m_dmCTe.Abrir(m_codigo);

        // Only an operation that creates receivables gets a title: instalments
        // stored while the CT-e had another operation stay in its rows but
        // are not billed.
        DadosOperacao operacao;
        CarregaOperacao(coluna(c, "cteopnfcod")->AsInteger(), operacao);
        if (operacao.geraCPR && !m_dmCTe.QCTePlpg.IsEmpty())
            kv::GravaTituloReceber(tituloDoCTe(m_dmCTe, operacao, momento));

        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        if (m_dmCTe.QCTe.Active())
            m_dmCTe.QCTe.CancelUpdates();
        throw;
    }
}
