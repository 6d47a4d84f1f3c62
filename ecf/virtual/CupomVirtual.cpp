// The coupon model of the software printer and the texts of its state file.
#include "ecf/virtual/TRURoECFVirtual.h"

#include <QDate>

using kv::Decimal;

namespace {

// Gives n in three zero-padded digits, so 7 becomes "007". It is used in item messages and as the
// keys of items and payments in the state file.
QString tres(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

// Parses a trimmed integer field, so " 12 " gives 12. Empty or non-numeric text throws
// ERURoECFErro, quoting the untrimmed text.
int inteiro(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok)
        throw ERURoECFErro(QStringLiteral("'%1' não é um número inteiro válido").arg(texto));
    return n;
}

// Money as the coupon keeps it: four decimals.
Decimal dinheiro(const Decimal &v) { return v.round(4, kv::Rounding::HalfEven); }

// The fields of a record line: each one is followed by "|".
QStringList campos(const QString &texto)
{
    // split leaves an empty last piece after the final "|", and that piece is dropped: "1|A|"
    // gives "1" and "A". An empty text stays as one empty field, so it fails every field-count
    // check below.
    QStringList l = texto.split(u'|');
    if (l.size() > 1 && l.last().isEmpty())
        l.removeLast();
    return l;
}

} // namespace

// ---- Records ----
Decimal TRURoECFVirtualClassItemCupom::ValorTotal() const
{
    // Quantity times unit price. While attached to a coupon the owner's ArredondaECF rounds it;
    // detached, it stays exact.
    const Decimal bruto = Qtd.multiply(ValorUnit);
    return Cupom ? Cupom->Dono()->ArredondaECF(bruto) : bruto;
}

// DescAcres is signed, negative for a discount; it is added to the total and the sum is rounded
// again. With no adjustment the total is returned as is. Example: 3 × 1.00 with -0.30 gives 2.70.
Decimal TRURoECFVirtualClassItemCupom::ValorLiquido() const
{
    const Decimal total = ValorTotal();
    if (DescAcres == Decimal())
        return total;
    return Cupom ? Cupom->Dono()->ArredondaECF(total + DescAcres) : total + DescAcres;
}

QString TRURoECFVirtualClassItemCupom::AsString() const
{
    // Writes nine fields in a fixed order, each followed by "|"; SetAsString reads them back in
    // the same order.
    return QString::number(Sequencia) + u'|' + Codigo + u'|' + Descricao + u'|' + TextoNumeroEstadoECF(Qtd) + u'|'
           + TextoNumeroEstadoECF(ValorUnit) + u'|' + TextoNumeroEstadoECF(DescAcres) + u'|' + Unidade + u'|'
           + QString::number(CodDepartamento) + u'|' + QString::number(AliqPos) + u'|';
}

void TRURoECFVirtualClassItemCupom::SetAsString(const QString &texto)
{
    // Fewer than nine fields leave the item unchanged. A bad integer in field 0, 7 or 8 makes
    // inteiro throw, with the fields before it already assigned.
    const QStringList l = campos(texto);
    if (l.size() < 9)
        return;
    Sequencia = inteiro(l[0]);
    Codigo = l[1];
    Descricao = l[2];
    Qtd = LerNumeroEstadoECF(l[3]);
    ValorUnit = LerNumeroEstadoECF(l[4]);
    DescAcres = LerNumeroEstadoECF(l[5]);
    Unidade = l[6];
    CodDepartamento = inteiro(l[7]);
    AliqPos = inteiro(l[8]);
}

QString TRURoECFVirtualClassPagamentoCupom::AsString() const
{
    return QString::number(PosFPG) + u'|' + TextoNumeroEstadoECF(ValorPago) + u'|' + Observacao + u'|';
}

void TRURoECFVirtualClassPagamentoCupom::SetAsString(const QString &texto)
{
    // Fewer than three fields leave the payment as it was.
    const QStringList l = campos(texto);
    if (l.size() < 3)
        return;
    PosFPG = inteiro(l[0]);
    ValorPago = LerNumeroEstadoECF(l[1]);
    Observacao = l[2];
}

QString TRURoECFVirtualClassCNFCupom::AsString() const
{
    return QString::number(Sequencia) + u'|' + QString::number(PosCNF) + u'|' + TextoNumeroEstadoECF(Valor) + u'|'
           + Observacao + u'|';
}

void TRURoECFVirtualClassCNFCupom::SetAsString(const QString &texto)
{
    // Fewer than four fields leave the record unchanged.
    const QStringList l = campos(texto);
    if (l.size() < 4)
        return;
    Sequencia = inteiro(l[0]);
    PosCNF = inteiro(l[1]);
    Valor = LerNumeroEstadoECF(l[2]);
    Observacao = l[3];
}

QString TRURoECFVirtualClassAliquotaCupom::AsString() const
{
    // Tipo is written last, so a record that lacks it still loads through SetAsString's default.
    return QString::number(AliqPos) + u'|' + TextoNumeroEstadoECF(Aliquota) + u'|' + TextoNumeroEstadoECF(Total) + u'|'
           + TextoNumeroEstadoECF(DescAcres) + u'|' + Tipo + u'|';
}

void TRURoECFVirtualClassAliquotaCupom::SetAsString(const QString &texto)
{
    const QStringList l = campos(texto);
    if (l.size() < 4)
        return;
    AliqPos = inteiro(l[0]);
    Aliquota = LerNumeroEstadoECF(l[1]);
    Total = LerNumeroEstadoECF(l[2]);
    DescAcres = LerNumeroEstadoECF(l[3]);
    // Tipo is the first character of the fifth field when that character is 'S' or 'T', otherwise
    // 'T'. "S" gives 'S'; a missing field or "X" gives 'T'.
    Tipo = (l.size() > 4 && !l[4].isEmpty() && (l[4].at(0) == u'S' || l[4].at(0) == u'T')) ? l[4].at(0)
                                                                                          : QLatin1Char('T');
}

TRURoECFVirtualClassAliquotaCupom *TRURoECFVirtualClassAliquotasCupom::AchaAliqPos(int aliqPos) const
{
    // Returns the first entry with the given zero-based position, or null. SomaAliquota keeps one
    // entry per position.
    for (int i = 0; i < Count(); ++i)
        if (Objects(i)->AliqPos == aliqPos)
            return Objects(i);
    return nullptr;
}

// ---- The coupon ----
void TRURoECFVirtualClassCupom::Zera()
{
    // Empties every record list, every total and the coupon key, which leaves the coupon as it was
    // before its first record.
    Aliquotas.Clear();
    Itens.Clear();
    Pagamentos.Clear();
    CNFs.Clear();
    m_totalPago = m_subTotal = m_subTotalISSQN = m_descAcres = m_descAcresISSQN = Decimal();
    ChaveCupom.clear();
}

void TRURoECFVirtualClassCupom::somaPorTipo(QChar tipo, const Decimal &valor)
{
    // Only type 'S' goes to the ISSQN subtotal; any other type counts in the main subtotal. Each
    // value is rounded to four decimals, half to even, before it is added, so 1.23455 adds 1.2346.
    if (tipo == u'S')
        m_subTotalISSQN += dinheiro(valor);
    else
        m_subTotal += dinheiro(valor);
}

TRURoECFVirtualClassItemCupom *TRURoECFVirtualClassCupom::VendeItem(const QString &codigo, const QString &descricao,
                                                                    const Decimal &qtd, const Decimal &valorUnit,
                                                                    const Decimal &descAcres,
                                                                    const TRURoECFAliquota &aliquota,
                                                                    const QString &unidade, int codDepartamento)
{
    // A coupon holds either items or non-fiscal entries, never both; RegistraCNF checks the other
    // side.
    if (!CNFs.Vazia())
        throw ERURoECFErro(QStringLiteral("Cupom Não Fiscal já iniciado"));
    // At most 999 items, so GravaINI's three-digit keys "000" to "998" hold them all.
    if (Itens.Count() >= 999)
        throw ERURoECFErro(QStringLiteral("Máximo de Itens já atingido (999)"));
    auto *item = new TRURoECFVirtualClassItemCupom;
    item->Cupom = this;
    item->Sequencia = Itens.Count() + 1;
    item->Codigo = codigo;
    item->Descricao = descricao;
    item->Qtd = qtd;
    item->ValorUnit = valorUnit;
    item->DescAcres = descAcres;
    item->Unidade = unidade;
    item->CodDepartamento = codDepartamento;
    // The rate table's Sequencia counts from 1, while AliqPos, the key of the coupon's rate
    // entries, counts from 0.
    item->AliqPos = aliquota.Sequencia - 1;
    Itens.Add(item);
    // The net value, adjustment included, is added both to the subtotal of the rate's type and to
    // the rate entry.
    somaPorTipo(aliquota.Tipo(), item->ValorLiquido());
    SomaAliquota(aliquota, item->ValorLiquido());
    return item;
}

void TRURoECFVirtualClassCupom::SomaAliquota(const TRURoECFAliquota &aliquota, const Decimal &valor)
{
    // Finds or creates the entry for the rate's position. A new entry copies the rate and its
    // type, and the value is added to Total without rounding.
    TRURoECFVirtualClassAliquotaCupom *e = Aliquotas.AchaAliqPos(aliquota.Sequencia - 1);
    if (!e) {
        e = new TRURoECFVirtualClassAliquotaCupom;
        e->AliqPos = aliquota.Sequencia - 1;
        e->Aliquota = aliquota.Aliquota;
        e->Tipo = aliquota.Tipo();
        Aliquotas.Add(e);
    }
    e->Total += valor;
}

void TRURoECFVirtualClassCupom::SubtraiAliquota(int aliqPos, const Decimal &valor)
{
    // Lowers the first entry at the position and removes it once its total reaches zero or below,
    // so an entry of 10.00 less 10.00 is deleted. An unknown position changes nothing.
    for (int i = 0; i < Aliquotas.Count(); ++i) {
        TRURoECFVirtualClassAliquotaCupom *e = Aliquotas.Objects(i);
        if (e->AliqPos != aliqPos)
            continue;
        e->Total -= valor;
        if (e->Total <= Decimal())
            Aliquotas.Delete(i);
        return;
    }
}

void TRURoECFVirtualClassCupom::VerificaFaixaItem(int numItem) const
{
    // Item numbers count from 1: with 3 items, both 0 and 4 are out of range.
    if (numItem < 1 || numItem > Itens.Count())
        throw ERURoECFErro(QStringLiteral("Item (%1) fora da Faixa.").arg(tres(numItem)));
}

void TRURoECFVirtualClassCupom::DescontoAcrescimoItem(int numItem, const Decimal &valor)
{
    VerificaFaixaItem(numItem);
    TRURoECFVirtualClassItemCupom *item = Itens.Objects(numItem - 1);
    // Each item takes one adjustment; a second one is refused until the first is cancelled.
    if (item->DescAcres != Decimal())
        throw ERURoECFErro(QStringLiteral("Item (%1) já recebeu Desconto ou Acrescimo.").arg(tres(numItem)));
    item->DescAcres = m_dono->ArredondaECF(valor);
    // The rounded adjustment moves both the subtotal and the rate entry. If the entry is gone,
    // only the item records it.
    if (TRURoECFVirtualClassAliquotaCupom *e = Aliquotas.AchaAliqPos(item->AliqPos)) {
        somaPorTipo(e->Tipo, item->DescAcres);
        e->Total += item->DescAcres;
    }
}

void TRURoECFVirtualClassCupom::CancelaDescontoAcrescimoItem(int numItem)
{
    VerificaFaixaItem(numItem);
    TRURoECFVirtualClassItemCupom *item = Itens.Objects(numItem - 1);
    if (item->DescAcres == Decimal())
        throw ERURoECFErro(QStringLiteral("Item (%1) não possui Desconto ou Acrescimo.").arg(tres(numItem)));
    // Reverses the totals but leaves item->DescAcres set; the caller clears it.
    if (TRURoECFVirtualClassAliquotaCupom *e = Aliquotas.AchaAliqPos(item->AliqPos)) {
        somaPorTipo(e->Tipo, -item->DescAcres);
        e->Total -= item->DescAcres;
    }
}

void TRURoECFVirtualClassCupom::CancelaItem(int numItem)
{
    VerificaFaixaItem(numItem);
    TRURoECFVirtualClassItemCupom *item = Itens.Objects(numItem - 1);
    // An item of value 0 whose rate entry went with another cancelled item
    // has nothing to subtract from: refused rather than guessed.
    const TRURoECFVirtualClassAliquotaCupom *e = Aliquotas.AchaAliqPos(item->AliqPos);
    if (!e)
        throw ERURoECFErro(QStringLiteral("Item (%1) sem totalizador de alíquota no cupom; não pode ser cancelado.")
                               .arg(tres(numItem)));
    // The net value is taken before quantity and adjustment are zeroed, because ValorLiquido would
    // return 0 afterwards. The item stays in the list, so later item numbers do not shift.
    const Decimal v = item->ValorLiquido();
    item->Qtd = Decimal();
    item->DescAcres = Decimal();
    somaPorTipo(e->Tipo, -v);
    SubtraiAliquota(item->AliqPos, v);
}

TRURoECFVirtualClassPagamentoCupom *TRURoECFVirtualClassCupom::EfetuaPagamento(const QString &observacao, int posFPG,
                                                                              const Decimal &valor)
{
    if (Pagamentos.Count() >= 999)
        throw ERURoECFErro(QStringLiteral("Máximo de Pagamentos já atingido (999)"));
    // The stored amount is the rounded absolute value, but only a positive amount raises the total
    // paid: -5 is stored as 5 and adds nothing.
    const Decimal v = m_dono->ArredondaECF(valor);
    auto *p = new TRURoECFVirtualClassPagamentoCupom;
    p->PosFPG = posFPG;
    p->ValorPago = v.abs();
    p->Observacao = observacao;
    Pagamentos.Add(p);
    if (v > Decimal())
        m_totalPago += dinheiro(v);
    return p;
}

TRURoECFVirtualClassCNFCupom *TRURoECFVirtualClassCupom::RegistraCNF(const QString &observacao, int posCNF,
                                                                    const Decimal &valor)
{
    // Refused once the coupon holds items; this mirrors VendeItem's check.
    if (!Itens.Vazia())
        throw ERURoECFErro(QStringLiteral("Cupom de venda já iniciado"));
    auto *c = new TRURoECFVirtualClassCNFCupom;
    c->Sequencia = CNFs.Count() + 1;
    c->Valor = m_dono->ArredondaECF(valor);
    c->PosCNF = posCNF;
    c->Observacao = observacao;
    CNFs.Add(c);
    // The rounded value goes straight into the main subtotal, because non-fiscal entries have no
    // rate entry.
    m_subTotal += dinheiro(c->Valor);
    return c;
}

void TRURoECFVirtualClassCupom::CancelaCNF(int numCNF)
{
    if (numCNF < 1 || numCNF > CNFs.Count())
        throw ERURoECFErro(QStringLiteral("Item (%1) fora da Faixa.").arg(tres(numCNF)));
    TRURoECFVirtualClassCNFCupom *c = CNFs.Objects(numCNF - 1);
    // The entry stays in the list with value zero, so the later entry numbers keep their meaning.
    m_subTotal -= dinheiro(c->Valor);
    c->Valor = Decimal();
}

void TRURoECFVirtualClassCupom::SetDescAcresSubtotal(const Decimal &valor)
{
    const Decimal atual = DescAcresSubtotal();
    // Passing the same value again, equal to nine decimals, is a no-op. A different value once an
    // adjustment exists is refused.
    if ((valor - atual).round(9) == Decimal())
        return;
    if (atual != Decimal())
        throw ERURoECFErro(QStringLiteral("Desconto/Acrescimo de SubTotal já foi informado"));
    // With a zero value or no rate entries there is nothing to spread.
    if (valor == Decimal() || Aliquotas.Vazia())
        return;
    // The adjustment becomes a percentage of the subtotal, truncated to two decimals, and each
    // entry gets that percentage of its total, truncated to cents. Example: +1.00 on entries of
    // 20.00 and 10.00 (subtotal 30.00) gives 3.33%, parts 0.66 and 0.33, sum 0.99.
    const Decimal percentual = valor.divide(SubTotalCupom()).multiply(Decimal(100)).truncate(2);
    Decimal soma;
    for (int i = 0; i < Aliquotas.Count(); ++i) {
        TRURoECFVirtualClassAliquotaCupom *e = Aliquotas.Objects(i);
        const Decimal parte = percentual.divide(Decimal(100)).multiply(e->Total).truncate(2);
        e->DescAcres = parte;
        // Each part counts in the adjustment total of its type and also in that type's subtotal,
        // so the subtotals include the adjustment.
        if (e->Tipo == u'S')
            m_descAcresISSQN += dinheiro(parte);
        else
            m_descAcres += dinheiro(parte);
        somaPorTipo(e->Tipo, parte);
        soma += parte;
    }
    // In the example above the remainder is 0.01, and it goes to the 20.00 entry.
    const Decimal resto = valor - soma;
    if (resto == Decimal())
        return;
    // The remainder goes to the largest entry (then the larger rate, then
    // the earlier one).
    TRURoECFVirtualClassAliquotaCupom *maior = nullptr;
    // The search starts from zero, so only an entry with a positive total can be chosen; if none
    // has one, the first entry takes the remainder. The strict comparisons keep the earlier entry
    // on a full tie.
    Decimal maiorTotal, maiorAliquota;
    for (int i = 0; i < Aliquotas.Count(); ++i) {
        TRURoECFVirtualClassAliquotaCupom *e = Aliquotas.Objects(i);
        if (e->Total > maiorTotal || (e->Total == maiorTotal && e->Aliquota > maiorAliquota)) {
            maior = e;
            maiorTotal = e->Total;
            maiorAliquota = e->Aliquota;
        }
    }
    if (!maior)
        maior = Aliquotas.Objects(0);
    maior->DescAcres += resto;
    if (maior->Tipo == u'S')
        m_descAcresISSQN += dinheiro(resto);
    else
        m_descAcres += dinheiro(resto);
    somaPorTipo(maior->Tipo, resto);
}

void TRURoECFVirtualClassCupom::GravaINI(kv::ArquivoIni &ini) const
{
    // The subtotals and the total paid are written, but LerINI does not read them back; it
    // rebuilds them from the records.
    ini.WriteString(QStringLiteral("Variaveis"), QStringLiteral("ChaveCupom"), ChaveCupom);
    const QString c = QStringLiteral("Cupom");
    ini.WriteString(c, QStringLiteral("DescontoAcrescimo"), TextoNumeroEstadoECF(m_descAcres));
    ini.WriteString(c, QStringLiteral("DescontoAcrescimoISSQN"), TextoNumeroEstadoECF(m_descAcresISSQN));
    ini.WriteString(c, QStringLiteral("Subtotal"), TextoNumeroEstadoECF(m_subTotal));
    ini.WriteString(c, QStringLiteral("SubTotalISSQN"), TextoNumeroEstadoECF(m_subTotalISSQN));
    ini.WriteString(c, QStringLiteral("TotalPago"), TextoNumeroEstadoECF(m_totalPago));
    // Items and payments use three-digit keys from "000"; non-fiscal entries and rate entries use
    // two-digit keys from "00". LerINI stops at the first missing key, so the numbering must have
    // no gaps.
    for (int i = 0; i < Itens.Count(); ++i)
        ini.WriteString(QStringLiteral("Cupom_Items"), tres(i), Itens.Objects(i)->AsString());
    for (int i = 0; i < Pagamentos.Count(); ++i)
        ini.WriteString(QStringLiteral("Cupom_Pagamentos"), tres(i), Pagamentos.Objects(i)->AsString());
    const auto dois = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    for (int i = 0; i < CNFs.Count(); ++i)
        ini.WriteString(QStringLiteral("Cupom_Comprovantes_Nao_Fiscais"), dois(i), CNFs.Objects(i)->AsString());
    for (int i = 0; i < Aliquotas.Count(); ++i)
        ini.WriteString(QStringLiteral("Cupom_Aliquotas"), dois(i), Aliquotas.Objects(i)->AsString());
}

void TRURoECFVirtualClassCupom::LerINI(const kv::ArquivoIni &ini)
{
    // Starts from an empty coupon, because the loading below adds to the totals rather than
    // setting them.
    Zera();
    const QString fim = QStringLiteral("*FIM*");
    const auto dois = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    ChaveCupom = ini.ReadString(QStringLiteral("Variaveis"), QStringLiteral("ChaveCupom"), QString());
    m_descAcres = dinheiro(LerNumeroEstadoECF(ini.ReadString(QStringLiteral("Cupom"), QStringLiteral("DescontoAcrescimo"), QStringLiteral("0"))));
    m_descAcresISSQN = dinheiro(LerNumeroEstadoECF(ini.ReadString(QStringLiteral("Cupom"), QStringLiteral("DescontoAcrescimoISSQN"), QStringLiteral("0"))));
    // Rate entries load first because an item's share of the subtotal needs its entry's type.
    // Entry totals are taken as stored.
    for (int i = 0; i <= 99; ++i) {
        // The default "*FIM*" marks a missing key and ends the section.
        const QString t = ini.ReadString(QStringLiteral("Cupom_Aliquotas"), dois(i), fim);
        if (t == fim)
            break;
        auto *e = new TRURoECFVirtualClassAliquotaCupom;
        Aliquotas.Add(e);
        e->SetAsString(t);
    }
    for (int i = 0; i <= 999; ++i) {
        const QString t = ini.ReadString(QStringLiteral("Cupom_Items"), tres(i), fim);
        if (t == fim)
            break;
        auto *item = new TRURoECFVirtualClassItemCupom;
        item->Cupom = this;
        Itens.Add(item);
        item->SetAsString(t);
        // Cancelled items, whose quantity is zero, and items whose rate entry is gone add nothing
        // to the subtotals.
        if (item->Qtd > Decimal())
            if (const TRURoECFVirtualClassAliquotaCupom *e = Aliquotas.AchaAliqPos(item->AliqPos))
                somaPorTipo(e->Tipo, item->ValorLiquido());
    }
    for (int i = 0; i <= 999; ++i) {
        const QString t = ini.ReadString(QStringLiteral("Cupom_Pagamentos"), tres(i), fim);
        if (t == fim)
            break;
        auto *p = new TRURoECFVirtualClassPagamentoCupom;
        Pagamentos.Add(p);
        p->SetAsString(t);
        // A payment whose observation is "troco" in any case, or whose amount is not positive, is
        // kept but not added to the total paid.
        if (p->Observacao.toUpper() != QStringLiteral("TROCO") && p->ValorPago > Decimal())
            m_totalPago += dinheiro(p->ValorPago);
    }
    for (int i = 0; i <= 99; ++i) {
        const QString t = ini.ReadString(QStringLiteral("Cupom_Comprovantes_Nao_Fiscais"), dois(i), fim);
        if (t == fim)
            break;
        auto *c = new TRURoECFVirtualClassCNFCupom;
        CNFs.Add(c);
        c->SetAsString(t);
        m_subTotal += dinheiro(c->Valor);
    }
    // The item values loaded above carry only per-item adjustments. The subtotal adjustment spread
    // over the rate entries is added back here, as SetDescAcresSubtotal did.
    m_subTotal += m_descAcres;
    m_subTotalISSQN += m_descAcresISSQN;
}
