/*
 * Keeps an entry's cached expense rows in step with a text panel of the same expense. The
 * constructor adds the rows' description fields and hooks new-row and calculation handlers.
 * SaiCampo refuses an expense already stored, or offers a keyed one for correction or deletion.
 * LancaDespesa runs ValidaDespesa, which also takes the posting moment GravaDespesa later writes,
 * and then IncluiDespesa, with Total adjusted around each write. The free functions serve the save
 * (apportionment, the check of expenses spread by hand, freight detection) and the screen
 * (PassoPainelDespesa wraps each panel step between reading the edits and showing them back).
 */
#include "purchasing/entry/DespesasEntrada.h"

#include "core/ComponentesDiversos.h"
#include "core/Mensagem.h"
#include "core/PainelEdits.h"
#include "core/RateioCentavos.h"
#include "core/RotinasData.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TextoControles.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "purchasing/entry/ConsultasEntrada.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/entry/PainelItemEntrada.h"
#include "purchasing/entry/PercorreLinhas.h"

#include <QDate>
#include <QVariantList>

#include <vector>

namespace despesasentrada {

using kv::CampoDespesaEntrada;
using kv::Decimal;

using kv::DecimalCampo;
using kv::InteiroCampo;

void define(TDataSet &ds, const char *campo, const QVariant &valor)
{
    ds.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
}

// A code typed as digits; 0 for anything else.
int codigo(const QString &texto)
{
    bool ok = false;
    // Trimmed first, so " 12 " gives 12; "12a" or an empty text gives 0, which lets callers test
    // "<= 0" for both empty and non-numeric input.
    const int c = texto.trimmed().toInt(&ok);
    return ok ? c : 0;
}

QString data(const TDataSet &ds, const char *campo)
{
    const TField *f = ds.FieldByName(QString::fromLatin1(campo));
    // A null date gives an empty text instead of a formatted invalid date.
    return f->IsNull() ? QString() : f->AsDate().toString(QStringLiteral("dd/MM/yyyy"));
}

QString valor(const TDataSet &ds, const char *campo)
{
    return kv::TextoValor(DecimalCampo(ds, campo));
}

// The treatment of an expense operation: 'G' apportioned, 'P' by hand.
QString tratamento(int operacao)
{
    // One query per call, so each caller that tests rows by treatment issues one query per row;
    // trimmed so a padded column compares equal to 'G' or 'P'.
    return RetornaValor(QStringLiteral("select opnftrat from opnf where opnfcod = :0"), operacao).toString().trimmed();
}

// The sum of the values of the expenses of a treatment.
Decimal somaPorTratamento(TDataSet &despesas, const char *trat)
{
    Decimal soma;
    // An inactive dataset sums to zero.
    if (!despesas.Active())
        return soma;
    kv::PercorreLinhas(despesas, [&] {
        if (tratamento(InteiroCampo(despesas, "nfodopnfcod")) == QLatin1String(trat))
            soma += DecimalCampo(despesas, "nfodvc");
    });
    return soma;
}

} // namespace despesasentrada

namespace kv {

DespesasEntrada::DespesasEntrada(TQuery &cabecalho, TQuery &despesas) : Cabecalho(cabecalho), Despesas(despesas)
{
    // Added only when absent, so a query that already has such a field is not given a second one.
    for (const char *nome : {"opnfdes", "pardes", "tcdes"})
        if (!Despesas.FindField(QString::fromLatin1(nome)))
            Despesas.AddField(QString::fromLatin1(nome), ftString, fkCalculated, 254);
    // The handlers capture this, so the object must outlive the dataset's use of them.
    Despesas.OnNewRecord = [this](TDataSet *d) { DespesasNewRecord(d); };
    Despesas.OnCalcFields = [this](TDataSet *d) { DespesasCalcFields(d); };
}

int DespesasEntrada::Empresa() const
{
    return EmpresaDaEntrada(Cabecalho);
}

bool DespesasEntrada::localiza() const
{
    using namespace despesasentrada;
    // Locate moves the current row to the match, which IncluiDespesa and VerificaDespesaExistente
    // then read or edit; the operation is not part of the key. Example: supplier "15", number
    // "320", series " 1 " searches 15, 320, "1".
    return Despesas.Active() && !Despesas.IsEmpty()
           && Despesas.Locate(QStringLiteral("nfodforparcod;nfodnum;nfodserie"),
                              QVariantList{codigo(Painel.Fornecedor), codigo(Painel.Nota), Painel.Serie.trimmed()});
}

bool DespesasEntrada::DespesaJaLancada()
{
    using namespace despesasentrada;
    // Incomplete or non-numeric keys are never refused here; the stored check needs all three
    // keys.
    if (codigo(Painel.Nota) <= 0 || codigo(Painel.Fornecedor) <= 0 || Painel.Serie.trimmed().isEmpty())
        return false;
    // Stored rows of this company with the same number, series and supplier.
    if (!ExisteRegistro(
            QStringLiteral("Select nfodnum from nfod where nfodnum=:0 and nfodserie=:1 and "
                           "nfodforparcod=:2 and nfodnfempparcod=:3"),
            QVariantList{codigo(Painel.Nota), Painel.Serie.trimmed(), codigo(Painel.Fornecedor), Empresa()}))
        return false;
    Mensagem(QString::fromUtf8(MensagemDespesaJaLancada), 4);
    // The series is cleared so the same key cannot go on without being typed again.
    Painel.Serie.clear();
    Foco = CampoDespesaEntrada::Serie;
    return true;
}

void DespesasEntrada::SaiCampo()
{
    if (DespesaJaLancada())
        return;
    // The check against the keyed rows runs only once all four key fields hold text.
    if (!Painel.Operacao.trimmed().isEmpty() && !Painel.Fornecedor.trimmed().isEmpty()
        && !Painel.Nota.trimmed().isEmpty() && !Painel.Serie.trimmed().isEmpty())
        VerificaDespesaExistente();
}

void DespesasEntrada::VerificaDespesaExistente()
{
    if (!localiza())
        return;
    // "mrAlterar" loads the row into the panel and keeps it; "mrExcluir" deletes it; any other
    // answer only clears the panel.
    const QString resposta = RegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        PreencheDespesa();
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // The value is read before Delete, which moves the current row, so Total loses the deleted
        // row's own value.
        const Decimal valor = DecimalCampo(Despesas, "nfodvc");
        Despesas.Delete();
        Total -= valor;
    }
    Painel.Limpa();
    Foco = CampoDespesaEntrada::Operacao;
}

void DespesasEntrada::PreencheDespesa()
{
    using namespace despesasentrada;
    // Every text field is trimmed; dates and values go through the helpers above.
    const auto texto = [this](const char *c) {
        return Despesas.FieldByName(QString::fromLatin1(c))->AsString().trimmed();
    };
    Painel.Operacao = texto("nfodopnfcod");
    Painel.OperacaoDes = texto("opnfdes");
    Painel.Fornecedor = texto("nfodforparcod");
    Painel.FornecedorDes = texto("pardes");
    Painel.Nota = texto("nfodnum");
    Painel.Serie = texto("nfodserie");
    Painel.Emissao = data(Despesas, "nfoddemi");
    Painel.Saida = data(Despesas, "nfoddsai");
    Painel.Vencimento = data(Despesas, "nfoddvenc");
    Painel.BaseICMS = valor(Despesas, "nfodbcicms");
    Painel.ValorICMS = valor(Despesas, "nfodvicms");
    Painel.Valor = valor(Despesas, "nfodvc");
    Painel.Observacao = texto("nfodobs");
    Painel.Cobranca = texto("nfodtccod");
    Painel.CobrancaDes = texto("tcdes");
}

bool DespesasEntrada::ValidaDespesa()
{
    using C = CampoDespesaEntrada;
    // Shows the message, sets the focus and returns false, so each refusal is a single return; the
    // kind defaults to 4.
    const auto recusa = [this](const char *mensagem, C campo, int tipo = 4) {
        Mensagem(QString::fromUtf8(mensagem), quint8(tipo));
        Foco = campo;
        return false;
    };
    const struct {
        QString PainelDespesaEntrada::*campo;
        const char *mensagem;
        C foco;
    } obrigatorios[] = {{&PainelDespesaEntrada::Operacao, "Informe a operação da nota fiscal.", C::Operacao},
                        {&PainelDespesaEntrada::Fornecedor, "Informe o fornecedor.", C::Fornecedor},
                        {&PainelDespesaEntrada::Nota, "Informe o número da nota.", C::Nota},
                        {&PainelDespesaEntrada::Serie, "Informe a série da nota fiscal.", C::Serie}};
    // The first empty required field, in the order operation, supplier, number, series, is
    // refused.
    for (const auto &o : obrigatorios)
        if ((Painel.*o.campo).trimmed().isEmpty())
            return recusa(o.mensagem, o.foco);
    // Empty base, ICMS and value become "0" so ValorDigitado can read them; an empty value is then
    // refused by the positive-value check below.
    if (Painel.BaseICMS.trimmed().isEmpty())
        Painel.BaseICMS = QStringLiteral("0");
    if (Painel.ValorICMS.trimmed().isEmpty())
        Painel.ValorICMS = QStringLiteral("0");
    if (Painel.Observacao.trimmed().isEmpty())
        Painel.Observacao = QString::fromLatin1(ObservacaoDespesaPadrao);
    if (Painel.Cobranca.trimmed().isEmpty())
        return recusa("Informe o Tipo de Cobrança.", C::Cobranca);
    if (Painel.Valor.trimmed().isEmpty())
        Painel.Valor = QStringLiteral("0");

    // The three dates: each is needed by the payable the expense may create,
    // so an empty one is refused as a wrong one is.
    QDate emissao, saida, vencimento;
    const struct {
        QString PainelDespesaEntrada::*campo;
        QDate *data;
        C foco;
    } datas[] = {{&PainelDespesaEntrada::Emissao, &emissao, C::Emissao},
                 {&PainelDespesaEntrada::Saida, &saida, C::Saida},
                 {&PainelDespesaEntrada::Vencimento, &vencimento, C::Vencimento}};
    for (const auto &d : datas) {
        QString &texto = Painel.*d.campo;
        // A text of only slashes, as an empty edit mask leaves it, is refused like an empty one.
        if (texto.trimmed().isEmpty() || QString(texto).remove(QLatin1Char('/')).trimmed().isEmpty())
            return recusa("A data está incorreta.", d.foco);
        texto = FormataData(texto);
        // ValidaData's refusal only sets the focus here; no message is shown by this method.
        if (!ValidaData(texto)) {
            Foco = d.foco;
            return false;
        }
        *d.data = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    }
    // Taken before the date checks so the emission date is compared with the server's day, and
    // kept for GravaDespesa to write as the posting moment.
    m_lancamento = DataHoraServidor();
    if (SaidaAntesDaEmissao(emissao, saida))
        return recusa("A data de emissão não pode ser posterior à data de saída.", C::Emissao);
    if (emissao > m_lancamento.date())
        return recusa("A data de emissão não pode ser posterior à data atual.", C::Emissao);
    // A due date before the exit date is only a warning: the expense goes on when the answer is
    // mrYes.
    if (vencimento < saida
        && Mensagem(QStringLiteral("A data de vencimento é anterior à data de saída.\r\n"
                                   "Deseja lançar mesmo assim?"),
                    16)
               != mrYes) {
        Foco = C::Vencimento;
        return false;
    }
    // Zero is refused as well as negatives, so an empty value typed as nothing ends here.
    if (ValorDigitado(Painel.Valor, QStringLiteral("Valor Total")).sign() <= 0)
        return recusa("O valor desta nota de despesas deve ser maior que zero!", C::Valor, 8);
    // Equal ICMS and base pass; only an ICMS above the base is refused.
    if (ValorDigitado(Painel.ValorICMS, QStringLiteral("Valor ICMS"))
        > ValorDigitado(Painel.BaseICMS, QStringLiteral("B. Cálc. ICMS")))
        return recusa("O valor da base de cálculo deve ser maior que o valor do ICMS!", C::BaseICMS, 8);
    return true;
}

void DespesasEntrada::IncluiDespesa()
{
    if (localiza()) {
        // The old value comes off before Edit so GravaDespesa's addition of the new one nets out.
        // Example: Total 500 with this row at 120, keyed again as 150: 380, then 530.
        Total -= DecimalCampo(Despesas, "nfodvc");
        Despesas.Edit();
    } else {
        // A new row gets its company from DespesasNewRecord.
        Despesas.Append();
    }
    GravaDespesa();
    Painel.Limpa();
}

void DespesasEntrada::GravaDespesa()
{
    using namespace despesasentrada;
    // Formatted first, then parsed; a text that does not parse gives a null date.
    const auto dataDe = [](const QString &t) {
        return QDate::fromString(FormataData(t), QStringLiteral("dd/MM/yyyy"));
    };
    const Decimal valorTotal = ValorDigitado(Painel.Valor, QStringLiteral("Valor Total"));
    try {
        define(Despesas, "nfodopnfcod", StrToInt(Painel.Operacao.trimmed()));
        define(Despesas, "nfodforparcod", StrToInt(Painel.Fornecedor.trimmed()));
        define(Despesas, "nfodnum", StrToInt(Painel.Nota.trimmed()));
        // The series is cut to its first four characters.
        define(Despesas, "nfodserie", Painel.Serie.trimmed().left(4));
        define(Despesas, "nfoddemi", dataDe(Painel.Emissao));
        define(Despesas, "nfoddsai", dataDe(Painel.Saida));
        // Without a prior ValidaDespesa the posting moment is the server's time now.
        define(Despesas, "nfoddlan", m_lancamento.isValid() ? m_lancamento : DataHoraServidor());
        define(Despesas, "nfodbcicms", ValorDigitado(Painel.BaseICMS, QStringLiteral("B. Cálc. ICMS")).toVariant());
        define(Despesas, "nfodvicms", ValorDigitado(Painel.ValorICMS, QStringLiteral("Valor ICMS")).toVariant());
        define(Despesas, "nfodtccod", StrToInt(Painel.Cobranca.trimmed()));
        define(Despesas, "nfodvc", valorTotal.toVariant());
        define(Despesas, "nfoddvenc", dataDe(Painel.Vencimento));
        define(Despesas, "nfodobs", Painel.Observacao);
        Despesas.Post();
    } catch (...) {
        // The row goes back; the total follows the rows again.
        if (Despesas.State() == dsEdit || Despesas.State() == dsInsert)
            Despesas.Cancel();
        TotalizaDespesas();
        throw;
    }
    // Added only after Post succeeded.
    Total += valorTotal;
}

bool DespesasEntrada::LancaDespesa()
{
    // Cleared first so a refusal's focus is the only one set; after a write the focus returns to
    // the operation.
    Foco = CampoDespesaEntrada::Nenhum;
    if (!ValidaDespesa())
        return false;
    IncluiDespesa();
    Foco = CampoDespesaEntrada::Operacao;
    return true;
}

void DespesasEntrada::TotalizaDespesas()
{
    Total = Decimal();
    if (!Despesas.Active())
        return;
    PercorreLinhas(Despesas, [this] { Total += DecimalCampo(Despesas, "nfodvc"); });
}

void DespesasEntrada::DespesasNewRecord(TDataSet *DataSet)
{
    // Each new row gets the company of the entry's header.
    despesasentrada::define(*DataSet, "nfodnfempparcod", Empresa());
}

void DespesasEntrada::DespesasCalcFields(TDataSet *DataSet)
{
    using namespace despesasentrada;
    // One query per calculation gives all three descriptions; a missing one becomes an empty text
    // through value(i).
    const QVariantList d =
        RetornaValor(QStringLiteral("Select (Select opnfdes from opnf where opnfcod=:0),(Select "
                                    "pardes from par where parcod=:1),(Select tcdes from tc where "
                                    "tccod=:2)"),
                     QVariantList{InteiroCampo(*DataSet, "nfodopnfcod"), InteiroCampo(*DataSet, "nfodforparcod"),
                                  InteiroCampo(*DataSet, "nfodtccod")})
            .toList();
    const char *const campos[] = {"opnfdes", "pardes", "tcdes"};
    for (int i = 0; i < 3; ++i)
        DataSet->FieldByName(QString::fromLatin1(campos[i]))->SetValue(d.value(i).toString().trimmed());
}

void RateiaDespesas(TDataSet &cabecalho, TDataSet &itens, TDataSet &despesas)
{
    using namespace despesasentrada;
    // Without lines nothing is spread and the lines keep their amounts.
    if (!itens.Active() || itens.IsEmpty())
        return;
    // The header's product value is the base the line values are set against.
    const Decimal produtos = DecimalCampo(cabecalho, "nfvlpro");
    const struct {
        const char *coluna;
        Decimal valor;
    } rateios[] = {{"nfivlfrete", DecimalCampo(cabecalho, "nfvlfrete")},
                   {"nfivlseguro", DecimalCampo(cabecalho, "nfvlseguro")},
                   {"nfivloutrasdesp", DecimalCampo(cabecalho, "nfvloutrasdesp") + somaPorTratamento(despesas, "G")}};
    // Each amount in cents over the lines by their values, adding up to it.
    std::vector<Decimal> valores;
    // The line values are collected in dataset order; partes is indexed in the same order by the
    // second pass, so both passes must see the same rows in the same order.
    PercorreLinhas(itens, [&] { valores.push_back(DecimalCampo(itens, "nfivl")); });
    std::vector<std::vector<Decimal>> partes(valores.size());
    for (const auto &rateio : rateios) {
        // One share per line. Example: freight 10.00 with lines of 30.00 and 70.00 and a product
        // value of 100.00 gives 3.00 and 7.00.
        const std::vector<Decimal> cotas = RateiaEmCentavos(rateio.valor, valores, produtos);
        for (size_t n = 0; n < cotas.size(); ++n)
            partes[n].push_back(cotas[n]);
    }
    size_t n = 0;
    PercorreLinhas(itens, [&] {
        itens.Edit();
        // The three columns are filled in the order of rateios: freight, insurance, other
        // expenses.
        for (int i = 0; i < 3; ++i)
            itens.FieldByName(QString::fromLatin1(rateios[i].coluna))->SetAsDecimal(partes[n][size_t(i)]);
        itens.Post();
        ++n;
    });
}

void ConfereDespesasNaoRateadas(TDataSet &itens, TDataSet &despesas)
{
    using namespace despesasentrada;
    Decimal manuais;
    const bool temItens = itens.Active() && !itens.IsEmpty();
    if (temItens)
        PercorreLinhas(itens, [&] { manuais += DecimalCampo(itens, "nfivldespnrat"); });
    const Decimal lancadas = somaPorTratamento(despesas, "P");
    // Both sums are rounded by ArredondaEntrada before comparing, and the message shows both with
    // thousands separators.
    if (ArredondaEntrada(manuais) != ArredondaEntrada(lancadas))
        throw Exception(QStringLiteral("Erro no lançamento das despesas não rateadas.\r\nValor Despesas dos Itens:")
                        + TextoMilhar(manuais) + QStringLiteral("\r\nValor Despesas Lançado  :")
                        + TextoMilhar(lancadas));
    // RateiaDespesas spreads nothing when there are no lines, so apportioned expenses would reach
    // no line.
    if (somaPorTratamento(despesas, "G").sign() > 0 && !temItens)
        throw Exception(QStringLiteral("É necessário itens para se lançar despesas rateadas!"));
}

bool ExisteDespesaFrete(TDataSet &despesas)
{
    using namespace despesasentrada;
    if (!despesas.Active())
        return false;
    bool frete = false;
    PercorreLinhas(despesas, [&] {
        // Once a freight bill is found, the rest of the rows are not queried for their type.
        frete = frete
                || kv::TipoDaOperacao(InteiroCampo(despesas, "nfodopnfcod")) == QLatin1String("CT");
    });
    return frete;
}

void PassoPainelDespesa(DespesasEntrada &despesas, const LigacoesPainelDespesa &ligacoes,
                        const std::function<void()> &passo)
{
    LeEditsPainel(ligacoes, despesas.Painel);
    despesas.Foco = CampoDespesaEntrada::Nenhum;
    try {
        passo();
    } catch (const EAbort &) {
        // Said already.
    } catch (const BaseException &e) {
        Mensagem(e.message(), 4);
    }
    // Shown back even after a refusal, so fields the step cleared or defaulted, such as "0" in an
    // empty base, appear on screen.
    MostraPainel(ligacoes, despesas.Painel);
    using C = CampoDespesaEntrada;
    using P = PainelDespesaEntrada;
    // Nenhum and the description and observation fields have no entry, so for them nothing is
    // focused.
    const std::pair<C, QString P::*> campos[] = {
        {C::Operacao, &P::Operacao}, {C::Fornecedor, &P::Fornecedor}, {C::Nota, &P::Nota},
        {C::Serie, &P::Serie},       {C::Emissao, &P::Emissao},       {C::Saida, &P::Saida},
        {C::BaseICMS, &P::BaseICMS}, {C::ValorICMS, &P::ValorICMS},   {C::Cobranca, &P::Cobranca},
        {C::Valor, &P::Valor},       {C::Vencimento, &P::Vencimento}};
    for (const auto &[campo, membro] : campos)
        if (campo == despesas.Foco)
            for (const auto &[edit, ligado] : ligacoes)
                if (ligado == membro)
                    FocaSePossivel(edit);
}

void ChavesDaDespesa(const TDataSet &despesas, const LigacoesPainelDespesa &ligacoes)
{
    using P = PainelDespesaEntrada;
    // Only the edits bound to these four members are set, from the row's trimmed columns.
    const std::pair<QString P::*, const char *> chaves[] = {{&P::Operacao, "nfodopnfcod"},
                                                            {&P::Fornecedor, "nfodforparcod"},
                                                            {&P::Nota, "nfodnum"},
                                                            {&P::Serie, "nfodserie"}};
    for (const auto &[membro, coluna] : chaves)
        for (const auto &[edit, ligado] : ligacoes)
            if (ligado == membro)
                edit->SetText(despesas.FieldByName(QString::fromLatin1(coluna))->AsString().trimmed());
}

} // namespace kv
