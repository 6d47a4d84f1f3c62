/*
 * Keeps a cached instalment dataset in step with the service invoice's total by binding the
 * dataset's record events in the constructor and unbinding them in the destructor. Generation
 * rewrites the rows in place. A post that changed an instalment's value leads to redistribui,
 * which rewrites the later instalments. A deletion renumbers and splits again every row that is
 * left. m_total is kept up to date by the edit, post and delete events, and Recalcula rebuilds it
 * from the rows. m_gerando and m_redistribuindo keep the class's own posts from starting another
 * redistribution.
 */
#include "invoicing/services/ParcelasServico.h"

#include "core/ParcelasInfo.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "sales/orders/pv/PlanoNegociado.h"

#include <vector>

namespace {

TField *campo(TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

kv::Decimal valorDe(TDataSet &ds)
{
    return campo(ds, "servplpgv")->AsDecimal();
}

// A whole number typed, or the default when the text is none.
int inteiroOu(const QString &texto, int padrao)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : padrao;
}

// Sets a flag for as long as it lives, also when what it guards raises.
class Bandeira
{
public:
    explicit Bandeira(bool &b) : m_b(b) { m_b = true; }
    ~Bandeira() { m_b = false; }
    Bandeira(const Bandeira &) = delete;
    Bandeira &operator=(const Bandeira &) = delete;

private:
    bool &m_b;
};

} // namespace

ParcelasServico::ParcelasServico(TDataSet &parcelas, std::function<int()> servico, std::function<kv::Decimal()> valor)
    : m_parcelas(parcelas)
    , m_servico(std::move(servico))
    , m_valor(std::move(valor))
{
    // A new row takes the current service invoice code and the number one past the row count read
    // at that moment.
    m_parcelas.OnNewRecord = [this](TDataSet *ds) {
        campo(*ds, "servplpgpvcod")->SetAsInteger(m_servico());
        campo(*ds, "servplpgparc")->SetAsInteger(ds->RecordCount() + 1);
    };
    // The edit event takes the row's value out of m_total and the post event adds the posted value
    // back. A total of 300 with one row edited from 100 to 80 goes to 200, then to 280.
    m_parcelas.AfterEdit = [this](TDataSet *ds) { m_total -= valorDe(*ds); };
    m_parcelas.BeforePost = [this](TDataSet *) { antesDePostar(); };
    m_parcelas.AfterPost = [this](TDataSet *) { depoisDePostar(); };
    m_parcelas.BeforeDelete = [this](TDataSet *) { antesDeExcluir(); };
    m_parcelas.AfterDelete = [this](TDataSet *) { depoisDeExcluir(); };
}

ParcelasServico::~ParcelasServico()
{
    m_parcelas.OnNewRecord = {};
    m_parcelas.AfterEdit = {};
    m_parcelas.BeforePost = {};
    m_parcelas.AfterPost = {};
    m_parcelas.BeforeDelete = {};
    m_parcelas.AfterDelete = {};
}

// The cursor position is restored afterwards; a RecNo of 0 or below is not restored.
void ParcelasServico::Recalcula()
{
    m_total = kv::Decimal();
    const int linha = m_parcelas.RecNo();
    for (m_parcelas.First(); !m_parcelas.Eof(); m_parcelas.Next())
        m_total += valorDe(m_parcelas);
    if (linha > 0)
        m_parcelas.SetRecNo(linha);
    m_diferenca = m_valor() - m_total;
}

void ParcelasServico::GeraDosCampos(const QString &NumParcelas, const QString &Cobranca, const QString &Intervalo,
                                    const QString &Vencimento)
{
    const kv::Decimal valor = m_valor();
    // A zero or negative total is refused before any row is touched.
    if (valor <= kv::Decimal())
        throw Exception(QStringLiteral("O valor do pedido deve ser maior que zero, insira primeiramente os itens do "
                                       "pedido para poder lançar as parcelas."));
    const int tipo = StrToInt(Cobranca);
    const QDate primeiro = QDate::fromString(Vencimento.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!primeiro.isValid())
        throw kv::EConvertError(QStringLiteral("'") + Vencimento + QStringLiteral("' is not a valid date"));
    // A count that is not a whole number becomes 0, which in GeraParcelas deletes every
    // instalment. The monthly mode is never used from the fields.
    GeraParcelas(inteiroOu(NumParcelas, 0), tipo, inteiroOu(Intervalo, 30), false, primeiro, valor);
}

void ParcelasServico::GeraParcelas(int NumParcelas, int TipoPagamento, int Intervalo, bool Mensal,
                                   const QDate &Primeiro, const kv::Decimal &Valor)
{
    // m_gerando is held for the whole call, so the posts made here never redistribute, and
    // Bandeira clears it even when a step raises.
    Bandeira gerando(m_gerando);
    if (NumParcelas <= 0) {
        m_parcelas.First();
        while (!m_parcelas.IsEmpty())
            m_parcelas.Delete();
        return;
    }
    // Surplus rows are removed from the end. Each delete fires depoisDeExcluir, which renumbers
    // and splits the rest again before the loop below overwrites them.
    while (m_parcelas.RecordCount() > NumParcelas) {
        m_parcelas.Last();
        m_parcelas.Delete();
    }
    const std::vector<TParcelaInfo> parcelas = GeraParcelasInfo(NumParcelas, Mensal, Intervalo, Valor, Primeiro);
    const QString descricao =
        RetornaValor(QStringLiteral("select tcdes from tc where tccod =:0 "), TipoPagamento).toString();
    // Existing rows are reused in order and new ones are appended once the rows run out. With 2
    // rows and 4 instalments, 2 rows are edited and 2 are appended.
    m_parcelas.First();
    for (const TParcelaInfo &p : parcelas) {
        if (m_parcelas.Eof())
            m_parcelas.Append();
        else
            m_parcelas.Edit();
        campo(m_parcelas, "servplpgpvcod")->SetAsInteger(m_servico());
        campo(m_parcelas, "servplpgtccod")->SetAsInteger(TipoPagamento);
        campo(m_parcelas, "tcdes")->SetAsString(descricao);
        campo(m_parcelas, "servplpgparc")->SetAsInteger(p.Numero);
        campo(m_parcelas, "servplpgv")->SetAsDecimal(p.Valor);
        campo(m_parcelas, "servplpgdtvenc")->SetAsDate(p.Vencimento);
        m_parcelas.Post();
        m_parcelas.Next();
    }
}

void ParcelasServico::antesDePostar()
{
    // Only edits of existing rows are compared, so appended rows never mark a change, and posts
    // made by redistribui are skipped. A null old value counts as a change.
    if (m_parcelas.State() != dsEdit || m_redistribuindo)
        return;
    TField *v = campo(m_parcelas, "servplpgv");
    const QVariant antigo = v->OldValue();
    if (antigo.isNull() || kv::Decimal::fromString(antigo.toString()) != v->AsDecimal())
        m_valorAlterado = true;
}

void ParcelasServico::depoisDePostar()
{
    m_total += valorDe(m_parcelas);
    m_diferenca = m_valor() - m_total;
    if (m_valorAlterado && !m_gerando)
        redistribui(campo(m_parcelas, "servplpgparc")->AsInteger());
}

void ParcelasServico::redistribui(int parcela)
{
    const int linha = m_parcelas.RecNo();
    m_parcelas.DisableControls();
    m_redistribuindo = true;
    m_valorAlterado = false;
    try {
        // The order screen's rule: what the first instalments leave of the
        // total, split over the later ones.
        std::vector<kv::Decimal> valores;
        for (m_parcelas.First(); !m_parcelas.Eof(); m_parcelas.Next())
            valores.push_back(valorDe(m_parcelas));
        const std::vector<kv::Decimal> novos = kv::RedistribuiParcelas(valores, parcela, m_valor());
        int i = 0;
        for (m_parcelas.First(); !m_parcelas.Eof(); m_parcelas.Next(), ++i) {
            // Positions run from 0 while instalment numbers run from 1. When instalment 2 changed,
            // rows 0 and 1 are left alone and only later rows whose new value differs are posted.
            if (i < parcela || novos[std::size_t(i)] == valores[std::size_t(i)])
                continue;
            m_parcelas.Edit();
            campo(m_parcelas, "servplpgv")->SetAsDecimal(novos[std::size_t(i)]);
            m_parcelas.Post();
        }
    } catch (...) {
        m_redistribuindo = false;
        if (linha > 0)
            m_parcelas.SetRecNo(linha);
        m_parcelas.EnableControls();
        throw;
    }
    m_redistribuindo = false;
    if (linha > 0)
        m_parcelas.SetRecNo(linha);
    m_parcelas.EnableControls();
}

void ParcelasServico::antesDeExcluir()
{
    m_total -= valorDe(m_parcelas);
    m_diferenca = m_valor() - m_total;
}

void ParcelasServico::depoisDeExcluir()
{
    // Once rows are deleted, every remaining row is renumbered from 1 and given the share
    // DivideValorParcelas returns for the new count, which replaces any values typed by hand.
    if (m_parcelas.IsEmpty())
        return;
    const int linha = m_parcelas.RecNo();
    const std::vector<kv::Decimal> partes = DivideValorParcelas(m_parcelas.RecordCount(), m_valor());
    int posicao = 0;
    for (m_parcelas.First(); !m_parcelas.Eof(); m_parcelas.Next()) {
        m_parcelas.Edit();
        campo(m_parcelas, "servplpgparc")->SetAsInteger(posicao + 1);
        campo(m_parcelas, "servplpgv")->SetAsDecimal(partes[std::size_t(posicao)]);
        m_parcelas.Post();
        ++posicao;
    }
    if (linha > 0)
        m_parcelas.SetRecNo(linha);
}
