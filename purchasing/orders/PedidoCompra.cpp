#include "purchasing/orders/PedidoCompra.h"

#include "core/Mensagem.h"
#include "core/RotinasData.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TParcelamentoPlano.h"
#include "core/ValidarCampo.h"
#include "core/TelaDigitada.h"
#include "platform/ui/Forms.h"
#include "platform/util/BaseException.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "purchasing/entry/PainelItemEntrada.h"
#include "purchasing/orders/TDMPC.h"

#include <QList>
#include <QSet>
#include <QVariantList>

#include <algorithm>
#include <vector>

namespace pedidocompra {

using kv::Decimal;

TField *campo(const TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

Decimal centavos(const Decimal &valor)
{
    return valor.round(2, kv::Rounding::HalfEven);
}

QString milhar(const Decimal &valor)
{
    return centavos(valor).format(u"#,##0.00");
}

// What the entry from purchase orders reads of an order and the order
// screen has no field for, from the order's own values: its products total
// as the accounting total, the programmed delivery as the delivery date
// (early delivery allowed: the screen offers no way to forbid it), each
// instalment's days from the order's day and share of the total, and each
// line's purchase value and costs as line amounts (supplier packagings ×
// quantity, in cents).
const char *const kValoresEntradaPC =
    R"(update pc set pcvt_prcontabil = pcvltotal, pcdpe = pcdtprog, pcea = coalesce(pcea, 'S') where pccod = :0)";
const char *const kValoresEntradaPCI = R"(update pci set
  pciprcompra = f_arredonda(coalesce(pcivl, 0) * coalesce(pciqtde, 0), 2),
  pci_custo_frete = f_arredonda(coalesce(pcivlfrete, 0) * coalesce(pciqtde, 0), 2),
  pci_custo_vipi = f_arredonda(coalesce(pcivlipi, 0) * coalesce(pciqtde, 0), 2),
  pci_subtrib_subtrib = f_arredonda(coalesce(pcivlst, 0) * coalesce(pciqtde, 0), 2),
  pci_custo_outras_desp = f_arredonda((coalesce(pcivloutrasdesp, 0) + coalesce(pcivloutrasdespforn, 0))
                                      * coalesce(pciqtde, 0), 2),
  pci_valor_vdesc = f_arredonda(coalesce(pcivldesc, 0) * coalesce(pciqtde, 0), 2)
 where pcipccod = :0)";
const char *const kValoresEntradaPCPg = R"(update pcpg set
  pcpgpz = pcpgdtvenc - cast(pccadhorario as date),
  pcpgperc = case when pcvltotal > 0 then f_arredonda(pcpgvl * 100 / pcvltotal, 4) else 0 end
  from pc where pcpgpccod = pccod and pccod = :0)";

// The difference between the order and its instalments, as the save's
// question and refusal state it.
QString diferencaParcelas(const Decimal &total, const Decimal &soma)
{
    return QStringLiteral("Valor do pedido difere do valor das contas a pagar lançadas.\r\nValor do pedido:  ")
           + milhar(total) + QStringLiteral("\r\nValor das Contas: ") + milhar(soma);
}

// The order's total and the sum of its instalments as stored, in cents.
const char *const kParcelasGravadas = R"(select f_arredonda(coalesce(pcvltotal, 0), 2),
  f_arredonda(coalesce((select sum(pcpgvl) from pcpg where pcpgpccod = pccod), 0), 2) from pc where pccod = :0)";

// A typed code or number; 0 when it is none.
int numeroDigitado(const QString &texto)
{
    try {
        return StrToInt(texto.trimmed());
    } catch (const kv::EConvertError &) {
        return 0;
    }
}

} // namespace pedidocompra

namespace kv {

using pedidocompra::campo;

SituacaoPedidoCompra TravaPedidoCompra(int pedido, int empresa, const QString &versao)
{
    // Each read its own statement after the lock: a workstation that held
    // the row has committed by then, and what it wrote is seen.
    const QString status = RetornaValor(QStringLiteral("select pcsta from pc where pccod = :0 and pcempparcod = :1 for "
                                                       "update"),
                                        QVariantList{pedido, empresa})
                               .toString()
                               .trimmed();
    if (status != QLatin1String("AA"))
        return SituacaoPedidoCompra::NaoAberto;
    if (!versao.isEmpty()
        && RetornaValor(QStringLiteral("select f_pedido_compra_versao(:0)"), pedido).toString() != versao)
        return SituacaoPedidoCompra::Alterado;
    return SituacaoPedidoCompra::Aberto;
}

PedidoCompra::PedidoCompra(TDMPC &dm) : DM(dm) {}

void PedidoCompra::TratarEstoqueCompra() const
{
    ExecutaSQL(QStringLiteral("select f_tratar_estoquecompra(:0)"), DM.Empresa());
}

void PedidoCompra::Novo()
{
    TratarEstoqueCompra();
    ObservacaoCarregada.clear();
    DM.QueryPC.Insert();
}

void PedidoCompra::Alterar()
{
    TratarEstoqueCompra();
    // The order as stored now, not as the screen read it: another
    // workstation may have saved, received or deleted it since.
    const int pedido = DM.Pedido();
    if (pedido > 0) {
        DM.ReabrirPedido(pedido);
        if (DM.QueryPC.IsEmpty() || campo(DM.QueryPC, "pcsta")->AsString().trimmed() != QLatin1String("AA"))
            throw Exception(QStringLiteral("Alteração Cancelada! Este pedido não mais está disponível para alteração."));
    }
    DM.QueryPC.Edit();
}

QString PedidoCompra::ListarProdutosPedido() const
{
    QString lista = QStringLiteral("0");
    TQuery &itens = DM.QueryPCI;
    if (!itens.Active())
        return lista;
    const TBookmark marca = itens.GetBookmark();
    itens.DisableControls();
    for (itens.First(); !itens.Eof(); itens.Next())
        lista += QStringLiteral(", ") + QString::number(campo(itens, "pciprocod")->AsInteger());
    if (marca)
        itens.GotoBookmark(marca);
    itens.EnableControls();
    return lista;
}

bool PedidoCompra::PossuiItens() const
{
    return DM.QueryPCI.Active() && !DM.QueryPCI.IsEmpty();
}

bool PedidoCompra::CarregarPadroesFornecedor()
{
    TQuery &pc = DM.QueryPC;
    const int fornecedor = campo(pc, "pcforparcod")->AsInteger();
    if (fornecedor <= 0)
        return false;
    const auto forn = AbreConsulta(
        QStringLiteral("select forparcod,fortf,forpze, fortccod,forcpg from forn where forparcod =:0"), fornecedor);
    if (forn->IsEmpty())
        return false;
    campo(pc, "pctipofrete")->SetAsString(campo(*forn, "fortf")->AsString().trimmed());
    const int prazo = campo(*forn, "forpze")->AsInteger();
    if (prazo > 0)
        campo(pc, "pcdtprog")->SetAsDate(campo(pc, "pccadhorario")->AsDateTime().date().addDays(prazo));
    const int cobranca = campo(*forn, "fortccod")->AsInteger();
    if (cobranca > 0)
        campo(pc, "pctccod")->SetAsInteger(cobranca);
    const QString condicao = campo(*forn, "forcpg")->AsString();
    if (!condicao.trimmed().isEmpty()) {
        const int plano =
            RetornaValor(QStringLiteral("select plpgcod from plpg where plpgcondicao = :0"), condicao).toInt();
        if (plano > 0)
            campo(pc, "pcplpgcod")->SetAsInteger(plano);
        else
            campo(pc, "pcplpgcod")->Clear();
    }
    return true;
}

void PedidoCompra::GerarParcelas(const QString &descricaoCobranca)
{
    TQuery &pc = DM.QueryPC;
    const Decimal total = campo(pc, "pcvltotal")->AsDecimal();
    if (total.sign() <= 0)
        return;
    TQuery &parcelas = DM.QueryPCPg;
    if (parcelas.Active()) {
        parcelas.Close();
        parcelas.Open();
    }
    const TParcelamentoPlano plano(campo(pc, "pcplpgcod")->AsInteger(), total);
    const int cobranca = campo(pc, "pctccod")->AsInteger();
    QSet<int> doPlano;
    for (const TParcela &p : plano.Parcelas) {
        GravarParcela(p.Numero, cobranca, descricaoCobranca, p.Vencimento.date(), p.Valor);
        doPlano.insert(p.Numero);
    }
    // A saved instalment the plan does not produce goes: kept, it would
    // add its value to the plan's, which already make up the total.
    QList<int> sobras;
    if (parcelas.Active())
        for (parcelas.First(); !parcelas.Eof(); parcelas.Next())
            if (!doPlano.contains(campo(parcelas, "pcpgcod")->AsInteger()))
                sobras << campo(parcelas, "pcpgcod")->AsInteger();
    for (const int numero : sobras)
        if (parcelas.Locate(QStringLiteral("pcpgcod"), numero))
            parcelas.Delete();
}

void PedidoCompra::GravarParcela(int numero, int cobranca, const QString &descricaoCobranca, const QDate &vencimento,
                                 const Decimal &valor)
{
    TQuery &parcelas = DM.QueryPCPg;
    if (parcelas.Locate(QStringLiteral("pcpgcod"), numero))
        parcelas.Edit();
    else
        parcelas.Append();
    campo(parcelas, "pcpgcod")->SetAsInteger(numero);
    campo(parcelas, "pcpgtccod")->SetAsInteger(cobranca);
    campo(parcelas, "tcdes")->SetAsString(descricaoCobranca);
    campo(parcelas, "pcpgdtvenc")->SetAsDate(vencimento);
    campo(parcelas, "pcpgvl")->SetAsDecimal(valor.round(2, Rounding::HalfEven));
    parcelas.Post();
}

bool PedidoCompra::ValidarParcela(const QDateTime &agora)
{
    using C = CampoParcelaPedido;
    const auto recusa = [this](const QString &mensagem, C campo) {
        Mensagem(mensagem, 4);
        Foco = campo;
        return false;
    };
    Foco = C::Nenhum;
    if (Painel.Parcela.trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o codigo da parcela."), C::Parcela);
    if (pedidocompra::numeroDigitado(Painel.Parcela) <= 0)
        return recusa(ValorInvalidoCampo(QStringLiteral("Parcela")), C::Parcela);
    if (Painel.Cobranca.trimmed().isEmpty())
        return recusa(QStringLiteral("Informe a cobrança da parcela."), C::Cobranca);
    // A typed collection type must be one purchases may use.
    const int cobranca = pedidocompra::numeroDigitado(Painel.Cobranca);
    const auto tc = AbreConsulta(QString::fromUtf8(kSQLCobranca), cobranca);
    if (cobranca <= 0 || tc->IsEmpty())
        return recusa(QStringLiteral("Código \"Tipo de Cobrança\" inexistente!"), C::Cobranca);
    Painel.CobrancaDes = tc->Fields()[0]->AsString();
    std::optional<Decimal> valor;
    try {
        valor = NumeroDigitado(Painel.Valor, QStringLiteral("Valor"));
    } catch (const Exception &e) {
        return recusa(e.Message(), C::Valor);
    }
    if (!valor || valor->sign() <= 0)
        return recusa(QStringLiteral("Informe o valor da parcela."), C::Valor);
    if (SoDigitos(Painel.Vencimento).isEmpty())
        return recusa(QStringLiteral("Informe a data de vencimento da parcela."), C::Vencimento);
    const QDate vencimento = QDate::fromString(FormataData(Painel.Vencimento), QStringLiteral("dd/MM/yyyy"));
    if (!vencimento.isValid())
        return recusa(QStringLiteral("A data está incorreta."), C::Vencimento);
    // Compared with the server's moment: a due date of today is not later.
    if (QDateTime(vencimento, QTime(0, 0)) <= agora)
        return recusa(QStringLiteral("A data de vencimento da parcela deve ser posterior à data de hoje."),
                      C::Vencimento);
    return true;
}

bool PedidoCompra::ConfirmarParcela(const QDateTime &agora)
{
    if (!ValidarParcela(agora))
        return false;
    GravarParcela(pedidocompra::numeroDigitado(Painel.Parcela), pedidocompra::numeroDigitado(Painel.Cobranca), Painel.CobrancaDes,
                  QDate::fromString(FormataData(Painel.Vencimento), QStringLiteral("dd/MM/yyyy")),
                  *NumeroDigitado(Painel.Valor, QStringLiteral("Valor")));
    LimparPainel();
    Foco = CampoParcelaPedido::Parcela;
    return true;
}

bool PedidoCompra::CarregarParcela(int numero)
{
    TQuery &parcelas = DM.QueryPCPg;
    if (!parcelas.Active() || !parcelas.Locate(QStringLiteral("pcpgcod"), numero))
        return false;
    Painel.Parcela = QString::number(numero);
    Painel.Cobranca = QString::number(campo(parcelas, "pcpgtccod")->AsInteger());
    Painel.CobrancaDes = campo(parcelas, "tcdes")->AsString();
    Painel.Valor = pedidocompra::milhar(campo(parcelas, "pcpgvl")->AsDecimal());
    Painel.Vencimento = campo(parcelas, "pcpgdtvenc")->AsDate().toString(QStringLiteral("dd/MM/yyyy"));
    return true;
}

void PedidoCompra::ExcluirParcela(int numero)
{
    TQuery &parcelas = DM.QueryPCPg;
    if (!parcelas.Locate(QStringLiteral("pcpgcod"), numero))
        return;
    parcelas.Delete();
    // The others again 1, 2, 3 ... by due date (ties in their old order). A
    // row whose number changes is taken out and added again under its new
    // number: written as updates by the old key, a swap of two saved numbers
    // would make the second update find both rows.
    struct Linha {
        QDate vencimento;
        int numero;
        QVariantList valores;
    };
    std::vector<Linha> linhas;
    for (parcelas.First(); !parcelas.Eof(); parcelas.Next()) {
        Linha l{campo(parcelas, "pcpgdtvenc")->AsDate(), campo(parcelas, "pcpgcod")->AsInteger(), {}};
        for (int f = 0; f < parcelas.FieldCount(); ++f)
            l.valores << parcelas.Fields().Fields(f)->Value();
        linhas.push_back(std::move(l));
    }
    std::stable_sort(linhas.begin(), linhas.end(), [](const Linha &a, const Linha &b) {
        return a.vencimento != b.vencimento ? a.vencimento < b.vencimento : a.numero < b.numero;
    });
    std::vector<size_t> mudam;
    for (size_t i = 0; i < linhas.size(); ++i)
        if (linhas[i].numero != int(i) + 1 && parcelas.Locate(QStringLiteral("pcpgcod"), linhas[i].numero)) {
            parcelas.Delete();
            mudam.push_back(i);
        }
    for (size_t i : mudam) {
        parcelas.Append();
        for (int f = 0; f < parcelas.FieldCount(); ++f)
            if (!parcelas.Fields().Fields(f)->Calculated())
                parcelas.Fields().Fields(f)->SetValue(linhas[i].valores.value(f));
        campo(parcelas, "pcpgcod")->SetAsInteger(int(i) + 1);
        parcelas.Post();
    }
    LimparPainel();
    Foco = CampoParcelaPedido::Parcela;
}

void PedidoCompra::LimparPainel()
{
    Painel = PainelParcelaPedido();
}

Decimal PedidoCompra::TotalParcelas() const
{
    Decimal total;
    TQuery &parcelas = DM.QueryPCPg;
    if (!parcelas.Active())
        return total;
    const TBookmark marca = parcelas.GetBookmark();
    for (parcelas.First(); !parcelas.Eof(); parcelas.Next())
        total += campo(parcelas, "pcpgvl")->AsDecimal();
    if (marca)
        parcelas.GotoBookmark(marca);
    return total;
}

bool PedidoCompra::ConferirParcelas(const QString &descricaoCobranca)
{
    using pedidocompra::centavos;
    const auto total = [this] { return campo(DM.QueryPC, "pcvltotal")->AsDecimal(); };
    if (!DM.QueryPCPg.Active() || DM.QueryPCPg.IsEmpty()) {
        GerarParcelas(descricaoCobranca);
    } else if (centavos(TotalParcelas()) != centavos(total())) {
        // Compared as the screen shows them, in cents.
        if (Mensagem(pedidocompra::diferencaParcelas(total(), TotalParcelas())
                         + QStringLiteral("\r\nDeseja que o sistema recalcule automaticamente?"),
                     16)
            != mrYes)
            return false;
        GerarParcelas(descricaoCobranca);
    }
    // Compared again: a plan that yields nothing, or a total of zero, left
    // instalments that still do not make up the order.
    if (centavos(TotalParcelas()) != centavos(total()))
        throw Exception(pedidocompra::diferencaParcelas(total(), TotalParcelas()));
    return true;
}

bool PedidoCompra::ConferirValorMinimo()
{
    const Decimal minimo =
        DecimalDe(RetornaValor(QStringLiteral("select fornvlminpedcompra from forn where forparcod =:0"),
                                         campo(DM.QueryPC, "pcforparcod")->AsInteger())
                                );
    const Decimal total = campo(DM.QueryPC, "pcvltotal")->AsDecimal();
    if (minimo.sign() <= 0 || minimo <= total)
        return true;
    using pedidocompra::milhar;
    return Mensagem(QStringLiteral("O valor do pedido é menor do que o valor mínimo para pedido para esse fornecedor."
                                   "\r\nTem certeza que deseja continuar?\r\nValor Mínimo:")
                        + milhar(minimo) + QStringLiteral("\r\nValor Pedido:") + milhar(total),
                    16)
           == mrYes;
}

void PedidoCompra::atribuirCodigo(TDataSet &detalhe, const char *pedido, const char *empresa)
{
    const int codigo = campo(DM.QueryPC, "pccod")->AsInteger();
    const int emp = campo(DM.QueryPC, "pcempparcod")->AsInteger();
    for (detalhe.First(); !detalhe.Eof(); detalhe.Next()) {
        if (campo(detalhe, pedido)->AsInteger() > 0)
            continue;
        detalhe.Edit();
        campo(detalhe, pedido)->SetAsInteger(codigo);
        campo(detalhe, empresa)->SetAsInteger(emp);
        detalhe.Post();
    }
}

void PedidoCompra::confereParcelasGravadas()
{
    // As stored inside the save: rows another workstation wrote, or rows
    // the cache no longer shows, count too.
    const QVariantList somas =
        RetornaValor(QString::fromUtf8(pedidocompra::kParcelasGravadas), campo(DM.QueryPC, "pccod")->AsInteger())
            .toList();
    const Decimal total = DecimalDe(somas.value(0));
    const Decimal soma = DecimalDe(somas.value(1));
    if (total != soma)
        throw Exception(pedidocompra::diferencaParcelas(total, soma));
}

void PedidoCompra::preencherValoresEntrada()
{
    const int pedido = campo(DM.QueryPC, "pccod")->AsInteger();
    for (const char *sql : {pedidocompra::kValoresEntradaPC, pedidocompra::kValoresEntradaPCI,
                            pedidocompra::kValoresEntradaPCPg})
        ExecutaSQL(QString::fromUtf8(sql), pedido);
}

bool PedidoCompra::Gravar(const QString &observacao, const QString &descricaoCobranca)
{
    TQuery &pc = DM.QueryPC;
    ValidarCampo::NaoNuloMaiorQueZero(campo(pc, "pctccod"), QStringLiteral("Selecione o Tipo de Cobrança do pedido."));
    ValidarCampo::NaoNuloMaiorQueZero(campo(pc, "pcforparcod"), QStringLiteral("Selecione o Fornecedor do pedido."));
    ValidarCampo::NaoNuloMaiorQueZero(campo(pc, "pcopnfcod"), QStringLiteral("Selecione a Operação do pedido."));
    ValidarCampo::NaoNuloMaiorQueZero(campo(pc, "pcplpgcod"),
                                      QStringLiteral("Selecione o Plano de Pagamento do pedido."));
    if (!ConferirParcelas(descricaoCobranca) || !ConferirValorMinimo())
        return false;

    // A save that does not go through gives the order back as typed: a new
    // one still new, with the number its post drew.
    kv::TelaDigitada digitada(nullptr, {&pc, &DM.QueryPCI, &DM.QueryPCPg});
    digitada.MantemChave(pc, QStringLiteral("pccod"));
    if (DM.Editando())
        pc.Post();
    const bool novo = pc.UpdateStatus() == usInserted;
    TControleTransacao::IniciarTransacao(this);
    try {
        // An order another workstation received, deleted or saved since
        // this screen read it is not written over (its header, totals and
        // lines would go over what was saved); the lock keeps it so until
        // the commit.
        if (!novo) {
            switch (TravaPedidoCompra(campo(pc, "pccod")->AsInteger(), campo(pc, "pcempparcod")->AsInteger(),
                                      campo(pc, "pcversao")->AsString())) {
            case SituacaoPedidoCompra::NaoAberto:
                throw Exception(
                    QStringLiteral("Gravação Cancelada! Este pedido não mais está disponível para alteração."));
            case SituacaoPedidoCompra::Alterado:
                throw Exception(QStringLiteral("Gravação Cancelada! Este pedido foi alterado em outra estação depois "
                                               "que foi carregado. Consulte-o novamente."));
            case SituacaoPedidoCompra::Aberto:
                break;
            }
        }
        pc.ApplyUpdates();
        atribuirCodigo(DM.QueryPCI, "pcipccod", "pcipcempparcod");
        DM.QueryPCI.ApplyUpdates();
        atribuirCodigo(DM.QueryPCPg, "pcpgpccod", "pcpgpcempparcod");
        DM.QueryPCPg.ApplyUpdates();
        if (observacao != ObservacaoCarregada)
            ExecutaSQL(QStringLiteral("update pc set pcobs = :0 where pccod = :1 and pcempparcod = :2"),
                       QVariantList{observacao, campo(pc, "pccod")->AsInteger(), campo(pc, "pcempparcod")->AsInteger()});
        confereParcelasGravadas();
        preencherValoresEntrada();
        TratarEstoqueCompra();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    pc.CommitUpdates();
    DM.QueryPCI.CommitUpdates();
    DM.QueryPCPg.CommitUpdates();
    digitada.Gravada();
    ObservacaoCarregada = observacao;
    // As stored: the next alteration compares against this save.
    DM.ReabrirPedido(campo(pc, "pccod")->AsInteger());
    return true;
}

QString PedidoCompra::CarregarObservacao()
{
    const int pedido = DM.Pedido();
    ObservacaoCarregada =
        pedido > 0 ? RetornaValor(QStringLiteral("select pcobs from pc where pccod = :0 and pcempparcod = :1"),
                                  QVariantList{pedido, DM.Empresa()})
                         .toString()
                   : QString();
    return ObservacaoCarregada;
}

void PedidoCompra::Excluir()
{
    const int pedido = DM.Pedido();
    const int empresa = DM.Empresa();
    TControleTransacao::IniciarTransacao(this);
    try {
        // One statement decides: an order another workstation received or
        // deleted meanwhile is no longer 'AA' and is left as it is.
        TQuery q;
        q.SetDatabase(vuzov);
        q.SQL.SetText(QStringLiteral("update pc set pcsta = 'EX', pcobs = 'Pedido Excluido na tela de Pedido de "
                                     "compra.', pcaltusuparcod = :0, pcalthorario = :1 where pccod =:2 and "
                                     "pcempparcod =:3 and pcsta in ('AA')"));
        q.Params[0].SetAsInteger(CodigoUsuario);
        q.Params[1].SetValue(DataHoraServidor());
        q.Params[2].SetAsInteger(pedido);
        q.Params[3].SetAsInteger(empresa);
        q.ExecSQL();
        if (q.RowsAffected() != 1)
            throw Exception(QStringLiteral("Exclusão Cancelada! Este pedido não mais está disponível para exclusão."));
        TratarEstoqueCompra();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
}

} // namespace kv
