// The fiscal coupon through the component: opening, items, subtotal,
// payments, closing with its footer, cancellation.
#include "ecf/component/TRURoECF.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/paf/TRURoRFD.h"
#include "platform/util/Texto.h"

namespace {

QString valor2(const kv::Decimal &v) { return v.format(u"#,##0.00"); }

// CR LF and lone CR to LF, then every "|" to LF.
QString quebrasParaLF(QString t)
{
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    t.replace(u'|', u'\n');
    return t;
}

} // namespace

// Opens a coupon by running the AAC and RFD checks and recording the consumer when given. It then
// sends the open through quadro with OnErrorAbreCupom and echoes the header to the memo and RFD,
// with before and after hooks wrapped around all of it.
void TRURoECF::AbreCupom(const QString &cpfCnpj, const QString &nome, const QString &endereco, bool modoPreVenda)
{
    comandoLog(QStringLiteral("AbreCupom( ") + cpfCnpj + QStringLiteral(", ") + nome + QStringLiteral(", ") + endereco
               + QStringLiteral(" )"));
    // NumSerieCache is emptied at every opening, so nothing cached before this coupon carries
    // over.
    NumSerieCache.clear();
    verificaAAC();
    verificaRFD();
    if (OnAntesAbreCupom)
        OnAntesAbreCupom(cpfCnpj, nome, endereco);
    // A blank or whitespace-only CPF/CNPJ leaves the consumer unassigned, and the name and address
    // are then ignored as well.
    if (!cpfCnpj.trimmed().isEmpty())
        m_ecf->Consumidor.AtribuiConsumidor(cpfCnpj, codifica(nome), codifica(endereco));
    // A pending operator change is sent before the coupon is opened.
    if (OperadorAlterado)
        identificaOperadorIgnorandoErro();
    // The mode is set before the open call so that the driver sees it. SubtotalizaCupom puts it
    // back to false.
    m_ecf->ModoPreVenda = modoPreVenda;
    // The memo, RFD and after-hook lines below run only once quadro has returned.
    quadro([&] { m_ecf->AbreCupom(); }, OnErrorAbreCupom);

    if (MemoAssigned()) {
        memoCabecalho(QStringLiteral("abrecupom"));
        // The document is cut to MemoColunas characters and followed by a rule.
        if (!cpfCnpj.trimmed().isEmpty())
            memoAdicionaLinhas(QStringLiteral("CPF/CNPJ Consumidor: ") + cpfCnpj.left(MemoColunas)
                                   + QStringLiteral("\r\n<hr>"),
                               QStringLiteral("abrecupom"));
        // The ecfNaoFiscal model gets the non-fiscal title; every other model gets the fiscal one.
        memoTitulo(m_modelo == ecfNaoFiscal ? QStringLiteral("CUPOM NAO FISCAL") : QStringLiteral("CUPOM FISCAL"),
                   QStringLiteral("abrecupom"));
        memoAdicionaLinhas(MemoCabItens, QStringLiteral("abrecupom"));
    }
    if (rfdAtivo())
        m_rfd->AbreCupom();
    if (OnDepoisAbreCupom)
        OnDepoisAbreCupom(cpfCnpj, nome, endereco);
}

// Sells one item. It normalises and validates the arguments, resolves the ICMS rate and may adjust
// the quantity. It then sends the sale and mirrors it in the GT, the memo and the RFD.
void TRURoECF::VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS, kv::Decimal qtd,
                         kv::Decimal valorUnitario, const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                         const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo, int codDepartamento)
{
    const QString aliquota = aliquotaICMS.trimmed().toUpper();
    QString da = descontoAcrescimo.trimmed().toUpper();
    // An empty flag defaults to D. Only the first character is checked later, so "DESC" passes.
    if (da.isEmpty())
        da = QStringLiteral("D");
    // Unlike the other text arguments the type is not trimmed, so " %" fails the check below.
    const QString tipo = tipoDescontoAcrescimo.isEmpty() ? QStringLiteral("%") : tipoDescontoAcrescimo;
    const QString und = unidade.trimmed().isEmpty() ? QStringLiteral("UN") : unidade;
    // Both values are rounded half-even to the printer's decimals before logging and checks. For
    // example, 0.0005 with 3 decimals becomes 0.000 and is then refused as not above zero.
    qtd = qtd.round(DecimaisQtd(), kv::Rounding::HalfEven);
    valorUnitario = valorUnitario.round(DecimaisPreco(), kv::Rounding::HalfEven);

    const QString sep = QStringLiteral(" , ");
    comandoLog(QStringLiteral("VendeItem( ") + codigo + sep + descricao + sep + aliquota + sep + NumeroGeralECF(qtd)
               + sep + NumeroGeralECF(valorUnitario) + sep + NumeroGeralECF(valorDescontoAcrescimo) + sep + und + sep
               + tipo + sep + da + sep + QString::number(codDepartamento) + QStringLiteral(" )"));
    // The AAC is reloaded before validation, so this happens even for an item that is rejected.
    recarregaAAC();

    // Each check throws ERURoECFCMDInvalido before anything reaches the printer. A zero adjustment
    // is accepted.
    if (qtd <= kv::Decimal())
        throw ERURoECFCMDInvalido(QStringLiteral("Quantidade deve ser superior a 0."));
    if (valorUnitario <= kv::Decimal())
        throw ERURoECFCMDInvalido(QStringLiteral("Valor Unitario deve ser superior a 0."));
    if (valorDescontoAcrescimo < kv::Decimal())
        throw ERURoECFCMDInvalido(QStringLiteral("ValorDescontoAcrescimo deve ser positivo"));
    if (aliquota.isEmpty())
        throw ERURoECFCMDInvalido(QStringLiteral("Aliquota de ICMS não pode ser vazia."));
    if (da.at(0) != u'A' && da.at(0) != u'D')
        throw ERURoECFCMDInvalido(QStringLiteral("DescontoAcrescimo deve ser \"A\"-Acrescimo, ou \"D\"-Desconto"));
    if (tipo.at(0) != u'%' && tipo.at(0) != u'$')
        throw ERURoECFCMDInvalido(
            QStringLiteral("TipoDescontoAcrescimo deve ser \"%\"-Porcentagem, ou \"$\"-Valor"));

    // AchaICMSAliquota takes a non-const reference, so a copy is passed. The driver and the
    // before-hook get the resolved text, while the memo, RFD and after-hook get the original.
    QString resolvida = aliquota;
    m_ecf->AchaICMSAliquota(resolvida);

    // The quantity is adjusted only when the driver asks for it and the printer truncates instead
    // of rounding.
    if (m_ecf->ArredondaPorQtd && !Arredonda())
        qtd = ArredondarPorQtd(qtd, valorUnitario, DecimaisQtd());

    if (OnAntesVendeItem)
        OnAntesVendeItem(codigo, descricao, resolvida, qtd, valorUnitario, valorDescontoAcrescimo, und, tipo, da);
    quadro(
        [&] {
            m_ecf->VendeItem(codigo, codifica(descricao), resolvida, qtd, valorUnitario, valorDescontoAcrescimo, und, tipo,
                             da, codDepartamento);
        },
        OnErrorVendeItem);
    // The GT is updated after every sale that quadro lets through.
    atualizaGTAAC();
    if (MemoAssigned())
        memoItem(codigo, descricao, aliquota, qtd, valorUnitario, valorDescontoAcrescimo, und, tipo, da);
    if (rfdAtivo()) {
        // The files take the adjustment as an amount: a percentage is worked
        // out on the item's gross value; a discount is negative.
        kv::Decimal ajuste = tipo.at(0) == u'%'
                                 ? qtd.multiply(valorUnitario).multiply(valorDescontoAcrescimo).divide(kv::Decimal(100))
                                       .round(2, kv::Rounding::HalfEven)
                                 : valorDescontoAcrescimo;
        // Example: qtd 3, unit 2.50 and a 10% discount give 3*2.50*10/100 = 0.75, which is sent as
        // -0.75.
        if (da.at(0) == u'D')
            ajuste = -ajuste;
        // The RFD gets the original rate text, turned into its code by CodigoAliquotaRFD.
        m_rfd->VendeItem(codigo, descricao, qtd, valorUnitario, und, ajuste, CodigoAliquotaRFD(aliquota));
    }
    if (OnDepoisVendeItem)
        OnDepoisVendeItem(codigo, descricao, aliquota, qtd, valorUnitario, valorDescontoAcrescimo, und, tipo, da);
}

// Returns the largest quantity, moving up from qtd in steps of the last quantity decimal, whose
// truncated total in cents does not pass the rounded total. This way a truncating printer charges
// the cents that rounding would. Example with 3 decimals and unit 0.335: 1.000 gives 33.5 cents,
// so the target is 34 but truncation gives 33. Stepping up, 1.015 gives 34.0025, which truncates
// to 34, so 1.015 is returned.
kv::Decimal TRURoECF::ArredondarPorQtd(kv::Decimal qtd, const kv::Decimal &valorUnitario, int decimaisQtd)
{
    const kv::Decimal cem(100);
    const auto truncado = [&](const kv::Decimal &q) {
        // Rounding to nine places first means that digits past the ninth decimal cannot cost a
        // cent when truncating.
        return q.multiply(valorUnitario).multiply(cem).round(9).truncate(0);
    };
    // The target uses half-away-from-zero rounding, so exactly half a cent goes up.
    const kv::Decimal alvo = qtd.multiply(valorUnitario).multiply(cem).round(0, kv::Rounding::HalfAwayFromZero);
    // If truncation already reaches the rounded cents, the quantity is kept. For example, 1.000 x
    // 0.34 is 34 cents both ways.
    if (truncado(qtd) >= alvo)
        return qtd;
    // passo is one unit of the last decimal: 0.001 for three decimals, 1 for zero.
    kv::Decimal passo(1);
    for (int i = 0; i < decimaisQtd; ++i)
        passo = passo.divide(kv::Decimal(10));
    // With a positive unit price each step raises the product, so the truncated cents eventually
    // reach or pass the target.
    for (;;) {
        qtd = (qtd + passo).round(decimaisQtd, kv::Rounding::HalfEven);
        const kv::Decimal t = truncado(qtd);
        // Passing the target means no step hits it exactly, so the previous quantity, still below
        // it, is returned.
        if (t > alvo)
            return (qtd - passo).round(decimaisQtd, kv::Rounding::HalfEven);
        if (t == alvo)
            return qtd;
    }
}

QString TRURoECF::CodigoAliquotaRFD(const QString &aliquota)
{
    if (aliquota.startsWith(u'F'))
        return QStringLiteral("F1");
    if (aliquota.startsWith(u'I'))
        return QStringLiteral("I1");
    if (aliquota.startsWith(u'N'))
        return QStringLiteral("N1");
    // A copy is needed because the lookup takes a non-const reference.
    QString copia = aliquota;
    const TRURoECFAliquota *a = m_ecf->AchaICMSAliquota(copia);
    if (!a)
        return QString();
    return QStringLiteral("%1").arg(a->Sequencia, 2, 10, QLatin1Char('0')) + a->Tipo()
           + QStringLiteral("%1").arg(a->Aliquota.multiply(kv::Decimal(100)).toInt64(kv::Rounding::HalfEven), 4, 10,
                                      QLatin1Char('0'));
}

void TRURoECF::DescontoAcrescimoItemAnterior(const kv::Decimal &valor, const QString &descontoAcrescimo,
                                             const QString &tipoDescontoAcrescimo, int numItem)
{
    comandoLog(QStringLiteral("DescontoAcrescimoItemAnterior( ") + NumeroGeralECF(valor) + QStringLiteral(" , ")
               + descontoAcrescimo + QStringLiteral(" , ") + tipoDescontoAcrescimo + QStringLiteral(" , ")
               + QString::number(numItem) + QStringLiteral(" )"));
    // Only the value is touched here, rounded to cents. There is no validation, hook, memo or RFD
    // record, unlike VendeItem.
    m_ecf->DescontoAcrescimoItemAnterior(valor.round(2, kv::Rounding::HalfEven), descontoAcrescimo,
                                         tipoDescontoAcrescimo, numItem);
}

// Shared start of the subtotal step. It rounds the adjustment to cents, stores the footer message
// in MensagemRodape, logs it under the given operation name and returns the rounded value.
kv::Decimal TRURoECF::preparaSubtotal(const QString &operacao, const kv::Decimal &descontoAcrescimo,
                                      const QString &mensagemRodape)
{
    const kv::Decimal valor = descontoAcrescimo.round(2, kv::Rounding::HalfEven);
    QString msg = mensagemRodape;
    // CR LF and pipes become LF, but a lone CR is left as it is, unlike in quebrasParaLF.
    msg.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    msg.replace(u'|', u'\n');
    MensagemRodape = msg;
    comandoLog(operacao + QStringLiteral("( ") + NumeroGeralECF(valor) + QStringLiteral(" , ") + MensagemRodape
               + QStringLiteral(" )"));
    return valor;
}

void TRURoECF::SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape)
{
    const kv::Decimal valor = preparaSubtotal(QStringLiteral("SubtotalizaCupom"), descontoAcrescimo, mensagemRodape);
    kv::Decimal subtotalMemo;
    // The memo subtotal is worked out before the driver call, from Subtotal() plus the adjustment,
    // and is stored only after quadro returns.
    if (MemoAssigned())
        subtotalMemo = valor + Subtotal();
    recarregaAAC();
    // Pre-sale mode always ends at the subtotal.
    m_ecf->ModoPreVenda = false;
    if (OnAntesSubtotalizaCupom)
        OnAntesSubtotalizaCupom(valor, mensagemRodape);
    // The driver gets the normalised MensagemRodape. The before-hook got the raw argument and the
    // after-hook gets the normalised one.
    quadro([&] { m_ecf->SubtotalizaCupom(valor, codifica(MensagemRodape)); }, OnErrorSubtotalizaCupom);
    // The GT is updated only for a positive adjustment.
    if (valor > kv::Decimal())
        atualizaGTAAC();
    if (MemoAssigned()) {
        MemoSubTotal = subtotalMemo;
        memoSubtotal(valor, QStringLiteral("subtotalizanaofiscal"));
    }
    if (rfdAtivo())
        m_rfd->SubTotalizaCupom(valor);
    if (OnDepoisSubtotalizaCupom)
        OnDepoisSubtotalizaCupom(valor, MensagemRodape);
}

void TRURoECF::EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                               bool imprimeVinculado, int codMeioPagamento)
{
    const QString codigo = codFormaPagto.trimmed();
    // The note is trimmed on the right and every CR and LF is removed, so it stays on one line.
    QString obs = kv::apararDireita(observacao);
    obs.remove(u'\r');
    obs.remove(u'\n');
    const kv::Decimal v = valor.round(2, kv::Rounding::HalfEven);
    comandoLog(QStringLiteral("EfetuaPagamento( ") + codigo + QStringLiteral(" , ") + NumeroGeralECF(v)
               + QStringLiteral(" , ") + obs + QStringLiteral(", ") + LogicoECF(imprimeVinculado) + QStringLiteral(", ")
               + QString::number(codMeioPagamento) + QStringLiteral(" )"));
    kv::Decimal pagoMemo;
    // The memo total paid is taken before the driver call, as TotalPago() plus this payment.
    if (MemoAssigned())
        pagoMemo = v + TotalPago();
    recarregaAAC();
    // An unknown form code, or a linked coupon on a form that does not allow one, throws
    // ERURoECFErro before any hook or driver call.
    const TRURoECFFormaPagamento *forma = AchaFPGIndice(codigo);
    if (!forma)
        throw ERURoECFErro(QStringLiteral("Forma de Pagamento: %1 inválida").arg(codigo));
    if (imprimeVinculado && !forma->PermiteVinculado)
        throw ERURoECFErro(QStringLiteral("Forma de Pagamento: %1 \nnão permite Cupom Vinculado").arg(codigo));
    // The description is copied now, because the memo and RFD record the payment by description
    // and not by code.
    const QString descricao = forma->Descricao;
    if (OnAntesEfetuaPagamento)
        OnAntesEfetuaPagamento(codigo, v, obs, imprimeVinculado);
    quadro([&] { m_ecf->EfetuaPagamento(codigo, v, codifica(obs), imprimeVinculado, codMeioPagamento); },
           OnErrorEfetuaPagamento);
    if (MemoAssigned()) {
        MemoTotalPago = pagoMemo;
        memoPagamento(descricao, v, obs);
    }
    if (rfdAtivo())
        m_rfd->EfetuaPagamento(descricao, v);
    if (OnDepoisEfetuaPagamento)
        OnDepoisEfetuaPagamento(codigo, v, obs, imprimeVinculado);
}

// Builds the automatic footer from InfoRodapeCupom. It starts with the MD-5 line and the PV, DAV
// and NF entries. Then come blocks for fuel, restaurant, one state programme and approximate
// taxes, and finally the plate. It empties the fuel list, so a second call leaves those lines out.
QString TRURoECF::MontaRodape()
{
    TRURoECFRodape &r = m_ecf->InfoRodapeCupom;
    // With QuebraLinhaRodape off, the labelled entries run together with no separator.
    const QString sep = QuebraLinhaRodape ? QStringLiteral("\r\n") : QString();
    QString t;
    if (!r.MD5().trimmed().isEmpty()) {
        t = QStringLiteral("MD-5:") + r.MD5().trimmed();
        // The NL marker needs the Nota Legal flag and a consumer document already sent to the
        // printer.
        if (r.NotaLegalDF.Imprimir && m_ecf->Consumidor.Enviado() && !m_ecf->Consumidor.Documento().isEmpty())
            t += QStringLiteral("\"NL\"");
    }
    // Blank values are skipped, and the others are trimmed.
    const auto entrada = [&](const QString &rotulo, const QString &valor) {
        if (!valor.trimmed().isEmpty())
            t += sep + rotulo + valor.trimmed();
    };
    entrada(QStringLiteral("PV"), r.PreVenda);
    entrada(QStringLiteral("DAV"), r.Dav);
    entrada(QStringLiteral("Fórmula manipulada conf. DAV nº : "), r.DavFarm);
    entrada(QStringLiteral("DAV-OS"), r.DavOs);
    entrada(QStringLiteral("NF:"), r.NF);
    // Each call trims the text so far before adding a newline and the block, so empty blocks do
    // not pile up blank lines.
    const auto bloco = [&](const QString &b) { t = t.trimmed() + u'\n' + b.trimmed(); };

    // Fuel supplies, restaurant, programmes, approximate taxes.
    QString posto;
    // Pump lines are built when printing is flagged or the list has entries, with readings to
    // three decimals.
    if (r.PostoCombustivel.Imprimir || !r.PostoCombustivel.Vazia()) {
        for (int i = 0; i < r.PostoCombustivel.Count(); ++i) {
            const TRURoECFRodapeAbastecimento *a = r.PostoCombustivel.Objects(i);
            posto += QStringLiteral("\nBico:%1 Enc.Inicial:%2 Enc.Final:%3 Volume:%4")
                         .arg(a->NumeroBico)
                         .arg(a->EncerranteInicial.format(u"#0.000"), a->EncerranteFinal.format(u"#0.000"),
                              a->Volume.format(u"#0.000"));
        }
    }
    bloco(posto);

    QString restaurante;
    if (r.Restaurante.Imprimir) {
        const QString rotulo = r.Restaurante.ContaCliente ? QStringLiteral("Conta de Cliente") : QStringLiteral("Mesa");
        // A COO below 1 means no conference was issued, so the table or account is named with that
        // note.
        if (r.Restaurante.COO < 1) {
            restaurante = u'\n' + rotulo + u' ' + r.Restaurante.Mesa + QStringLiteral(" – SEM EMISSÃO DE CONFERÊNCIA DE ")
                          + rotulo.toUpper();
        } else {
            // The ECF number is padded to 3 digits and the COO to 6; for example, COO 123 prints
            // as 000123. A CER is padded to 4 digits and shown only when positive.
            restaurante = QStringLiteral("\nECF:%1 - Conf. de ").arg(r.Restaurante.ECF, 3, 10, QLatin1Char('0')) + rotulo;
            if (r.Restaurante.CER > 0)
                restaurante += QStringLiteral(" - CER:%1").arg(r.Restaurante.CER, 4, 10, QLatin1Char('0'));
            restaurante += QStringLiteral(" – COO:%1").arg(r.Restaurante.COO, 6, 10, QLatin1Char('0'));
        }
    }
    bloco(restaurante);

    QString programa;
    // Only one programme block is printed, chosen in this order.
    if (r.CupomMania) {
        // The SMS code joins the first 8 digits of the IE, the date as ddMMyy, the COO padded to 6
        // and the ECF number padded to 3.
        programa = QStringLiteral("\nCUPOM MANIA, CONCORRA A PRÊMIOS\nENVIE SMS P/ 6789: ")
                   + kv::somenteDigitos(m_ecf->IE()).left(8) + DataHora().toString(QStringLiteral("ddMMyy"))
                   + QStringLiteral("%1").arg(NumCupom().toInt(), 6, 10, QLatin1Char('0'))
                   + QStringLiteral("%1").arg(NumECF().toInt(), 3, 10, QLatin1Char('0'))
                   + QStringLiteral("\nPROCON: Av. Rio Branco, 25 - Centro–RJ. Tel: 151"
                                    "\nALERJ - Rua da Alfandega, 8 - Tel. 0800 2827060");
    } else if (r.MinasLegal) {
        // The subtotal is sent in cents, so 12.34 becomes 1234.
        programa = QStringLiteral("\nMINAS LEGAL: %1 %2 %3")
                       .arg(kv::somenteDigitos(CNPJ()), DataHora().toString(QStringLiteral("ddMMyyyy")),
                            QString::number(Subtotal().multiply(kv::Decimal(100)).toInt64()));
    } else if (r.ParaibaLegal) {
        programa = QStringLiteral("\nPARAÍBA LEGAL – RECEITA CIDADÃ\nTORPEDO PREMIADO:\n%1 %2 %3 %4")
                       .arg(kv::somenteDigitos(IE()), DataHora().toString(QStringLiteral("ddMMyyyy")), NumCupom(),
                            QString::number(Subtotal().multiply(kv::Decimal(100)).toInt64()));
    } else if (r.NotaLegalDF.Imprimir) {
        // The credit-programme lines come before the ICMS and ISS values.
        if (r.NotaLegalDF.ProgramaDeCredito)
            programa = QStringLiteral("\nESTABELECIMENTO INCLUÍDO NO PROGRAMA DE\nCONCESSÃO DE CRÉDITOS - LEI Nº 4.159/2008.");
        programa += QStringLiteral("\n<n>NOTA LEGAL:</n> ICMS = ") + valor2(r.NotaLegalDF.ValorICMS)
                    + QStringLiteral(" ISS = ") + valor2(r.NotaLegalDF.ValorISS);
    }
    bloco(programa);

    QString imposto;
    const TRURoECFRodapeImposto &im = r.Imposto;
    // A single approximate total takes priority over the federal, state and municipal split.
    if (im.ValorAproximado > kv::Decimal()) {
        const kv::Decimal total = Subtotal();
        // This is the percentage of the subtotal, or zero when the subtotal is zero. For example,
        // 3.00 of 20.00 gives 15, printed as 15.00%.
        const kv::Decimal p = total.isZero() ? kv::Decimal() : im.ValorAproximado.divide(total).multiply(kv::Decimal(100));
        // A custom text is filled through FormataValoresECF with the value and then the
        // percentage.
        if (!im.Texto.trimmed().isEmpty())
            imposto = FormataValoresECF(im.Texto, {im.ValorAproximado, p});
        else
            imposto = QStringLiteral("Val.Aprox.Impostos R$") + valor2(im.ValorAproximado) + u'(' + valor2(p)
                      + QStringLiteral("%)")
                      + (im.Fonte.trimmed().isEmpty() ? QString() : QStringLiteral(" Fonte:") + im.Fonte);
    } else if (im.ValorAproximadoFederal > kv::Decimal() || im.ValorAproximadoEstadual > kv::Decimal()
               || im.ValorAproximadoMunicipal > kv::Decimal()) {
        const kv::Decimal f = im.ValorAproximadoFederal, e = im.ValorAproximadoEstadual, m = im.ValorAproximadoMunicipal;
        const kv::Decimal total = Subtotal();
        const auto pct = [&](const kv::Decimal &v) {
            return total.isZero() ? kv::Decimal() : v.divide(total).multiply(kv::Decimal(100));
        };
        const QString fonte = im.Fonte.trimmed().isEmpty() ? QString() : QStringLiteral("\nFonte:") + im.Fonte;
        if (!im.Texto.trimmed().isEmpty()) {
            // The six values are passed in order: federal, its %, state, its %, municipal, its %.
            imposto = FormataValoresECF(im.Texto, {f, pct(f), e, pct(e), m, pct(m)});
        } else if (!im.ModoCompacto) {
            imposto = QStringLiteral("Você pagou aproximadamente:\nR$ ") + valor2(f) + QStringLiteral(" de tributos federais");
            if (e > kv::Decimal())
                imposto += QStringLiteral("\nR$ ") + valor2(e) + QStringLiteral(" de tributos estaduais");
            if (m > kv::Decimal())
                imposto += QStringLiteral("\nR$ ") + valor2(m) + QStringLiteral(" de tributos municipais");
            // The product share is the subtotal minus the three tax values.
            imposto += QStringLiteral("\nR$ ") + valor2(total - (m + (f + e))) + QStringLiteral(" pelos produtos/serviços")
                       + fonte + u' ' + im.Chave;
        } else if (m > kv::Decimal() && e > kv::Decimal()) {
            // The compact form names all three only when both state and municipal are positive.
            imposto = QStringLiteral("Trib aprox R$:") + valor2(f) + QStringLiteral(" Fed, ") + valor2(e)
                      + QStringLiteral(" Est e ") + valor2(m) + QStringLiteral(" Mun") + fonte + u' ' + im.Chave;
        } else {
            // In the remaining compact case federal is always printed, and the other two only when
            // positive.
            imposto = QStringLiteral("Trib aprox R$:") + valor2(f) + QStringLiteral(" Federal");
            if (e > kv::Decimal())
                imposto += QStringLiteral(", ") + valor2(e) + QStringLiteral(" Estadual");
            if (m > kv::Decimal())
                imposto += QStringLiteral(", ") + valor2(m) + QStringLiteral(" Municipal");
            imposto += fonte + u' ' + im.Chave;
        }
    }
    bloco(imposto);

    if (!r.Placa.trimmed().isEmpty())
        t += QStringLiteral("\nPlaca: ") + r.Placa.trimmed();
    // The fuel list and its flag are reset here, so fuel lines print on one footer only.
    r.PostoCombustivel.Clear();
    r.PostoCombustivel.Imprimir = false;
    return t.trimmed();
}

// Called after closing and cancelling, so the next coupon starts with no message, consumer or
// footer info.
void TRURoECF::limpaRodape()
{
    MensagemRodape.clear();
    m_ecf->Consumidor.Zera();
    m_ecf->InfoRodapeCupom.Zera();
}

void TRURoECF::FechaCupom(const QString &observacao, int indiceBMP)
{
    // A non-empty observation replaces the message stored by the subtotal.
    QString msg = observacao.isEmpty() ? MensagemRodape : observacao;
    const TRURoECFConsumidor &c = m_ecf->Consumidor;
    const auto linhasConsumidor = [&] {
        QString l;
        if (!c.Documento().isEmpty())
            l += QStringLiteral("|CPF/CNPJ consumidor: ") + c.Documento();
        if (!c.Nome().isEmpty())
            l += QStringLiteral("|Nome: ") + c.Nome();
        if (!c.Endereco().isEmpty())
            l += QStringLiteral("|Endereco: ") + c.Endereco();
        return l;
    };
    // A consumer that is assigned but not yet sent is appended to the message as pipe lines,
    // unless the printer identifies consumers in its own footer. In that case only the memo gets
    // the lines, fitted to MemoColunas and 8.
    if (c.Atribuido() && !c.Enviado() && !m_ecf->IdentificaConsumidorRodape) {
        msg += linhasConsumidor();
    } else if (m_ecf->IdentificaConsumidorRodape && MemoAssigned()) {
        const QString linhas = decodifica(quebrasParaLF(linhasConsumidor())).trimmed();
        memoAdicionaLinhas(AjustaLinhasECF(linhas, MemoColunas, 8), MemoOperacao);
    }
    if (!msg.trimmed().isEmpty())
        msg = quebrasParaLF(msg);
    // The automatic footer is placed before the message. MontaRodape also clears the fuel list.
    const QString rodape = MontaRodape();
    if (!rodape.trimmed().isEmpty())
        msg = rodape + u'\n' + msg;
    // The whole text is fitted to the printer's columns only when MaxLinhasRodape is positive.
    if (m_ecf->MaxLinhasRodape > 0)
        msg = AjustaLinhasECF(msg, Colunas(), m_ecf->MaxLinhasRodape);
    comandoLog(QStringLiteral("FechaCupom( ") + msg + QStringLiteral(" )"));
    recarregaAAC();
    if (OnAntesFechaCupom)
        OnAntesFechaCupom(msg, indiceBMP);
    quadro([&] { m_ecf->FechaCupom(paraImpressora(msg), indiceBMP); }, OnErrorFechaCupom);
    if (MemoAssigned())
        memoAdicionaLinhas(AjustaLinhasECF(msg, MemoColunas, m_ecf->MaxLinhasRodape) + QStringLiteral("\r\n") + MemoRodape,
                           QStringLiteral("fechacupom"));
    if (rfdAtivo())
        m_rfd->FechaCupom();
    if (OnDepoisFechaCupom)
        OnDepoisFechaCupom(msg, indiceBMP);
    // Footer and consumer data are cleared only after the after-hook has run.
    limpaRodape();
}

void TRURoECF::CancelaCupom(int numCOOCancelar)
{
    comandoLog(QStringLiteral("CancelaCupom"));
    recarregaAAC();
    verificaRFD();
    TRURoECFEstado antes = estDesconhecido;
    kv::Decimal valor;
    QString coo;
    // State, subtotal and COO are read before the cancel, and only when the memo or RFD will
    // record them.
    if (rfdAtivo() || MemoAssigned()) {
        antes = Estado();
        valor = Subtotal();
        // The COO is parsed and zero-padded to 6 digits, so "123" becomes "000123". The RFD later
        // takes it back as an int.
        coo = QStringLiteral("%1").arg(LerNumeroGeralECF(NumCupom()).toInt64(), 6, 10, QLatin1Char('0'));
    }
    if (OnAntesCancelaCupom)
        OnAntesCancelaCupom(this);
    quadro([&] { m_ecf->CancelaCupom(numCOOCancelar); }, OnErrorCancelaCupom);
    // The GT is updated after every cancel that quadro lets through.
    atualizaGTAAC();
    limpaRodape();
    if (MemoAssigned()) {
        const QString op = QStringLiteral("cancelacupom");
        // A coupon outside sale and payment gets a full slip with its COO and value. Otherwise the
        // memo gets the title, plus the total while still in sale, then the footer.
        if (antes != estVenda && antes != estPagamento) {
            memoCabecalho(op);
            memoTitulo(QStringLiteral("*** CUPOM CANCELADO ***"), op);
            memoAdicionaLinhas(QStringLiteral("<table width=100%><tr><td align=left>COO do Cupom Cancelado:</td>"
                                              "<td align=right><b>")
                                   + coo
                                   + QStringLiteral("</b></td></tr></table>\r\n\r\n<table width=100%><tr>"
                                                    "<td align=left>Valor da Operacao  R$:</td><td align=right><b>")
                                   + valor.format(u"#,###,##0.00") + QStringLiteral("</b></td></tr></table>\r\n\r\n")
                                   + MemoRodape,
                               op);
        } else {
            memoTitulo(QStringLiteral("*** CUPOM CANCELADO ***"), op);
            if (antes == estVenda)
                memoAdicionaLinhas(QStringLiteral("<table width=100%><tr><td align=left>TOTAL R$</td><td align=right><b>")
                                       + valor.format(u"###,##0.00") + QStringLiteral("</b></td></tr></table>"),
                                   op);
            memoAdicionaLinhas(MemoRodape, op);
        }
    }
    if (rfdAtivo())
        m_rfd->CancelaCupom(coo.toInt());
    if (OnDepoisCancelaCupom)
        OnDepoisCancelaCupom(this);
}

void TRURoECF::CancelaItemVendido(int numItem)
{
    comandoLog(QStringLiteral("CancelaItemVendido( ") + QString::number(numItem) + QStringLiteral(" )"));
    // Passes straight to the driver, with no quadro, AAC, hooks, memo or RFD.
    m_ecf->CancelaItemVendido(numItem);
}
