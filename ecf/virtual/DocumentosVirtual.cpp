// The software printer's readers, its tables, non-fiscal receipts,
// managerial reports, linked receipts and the remaining small commands.
#include "ecf/virtual/TRURoECFVirtual.h"

using kv::Decimal;

namespace {

// Counters below go out through DigitosECF at a fixed width: six digits for coupon and document
// counters, three for the ECF and CRO numbers, two for table indexes.
QString zeros(qint64 n, int largura) { return DigitosECF(n, largura); }

// The value of a reader as its log line shows it.
QString textoLido(const QString &v) { return v; }
QString textoLido(const Decimal &v) { return TextoNumeroEstadoECF(v); }
// Date and time appear in the log as, for example, "14/12/2026 09:05:30".
QString textoLido(const QDateTime &v) { return v.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); }
// Booleans are logged with LogicoECF's text.
QString textoLido(bool v) { return LogicoECF(v); }
QString textoLido(int v) { return QString::number(v); }

// Descriptions are kept trimmed and at most 20 characters long.
QString descricaoTabela(const QString &descricao) { return descricao.trimmed().left(20); }

// Checks whether any entry's description, trimmed and upper-cased, equals the searched text
// upper-cased, so "dinheiro" finds "DINHEIRO". The searched text is not trimmed here;
// programaDescricao passes it already trimmed.
template <class Lista>
bool temDescricao(Lista *lista, const QString &descricao)
{
    const QString procurada = descricao.toUpper();
    for (int i = 0; i < lista->Count(); ++i)
        if (lista->Objects(i)->Descricao.trimmed().toUpper() == procurada)
            return true;
    return false;
}

// The state text keeps at most 100 entries per table ("00" to "99"): one
// more would be lost at the next load.
template <class Lista>
void verificaEspaco(Lista *lista)
{
    if (lista->Count() >= 100)
        throw ERURoECFErro(QStringLiteral("Tabela já possui o máximo de 100 registros"));
}

} // namespace

// Logs "Get", the name, ": " and the value's text, then returns the value unchanged, so each
// reader below is a single pass-through. The overload of textoLido is chosen by T.
template <class T>
T TRURoECFVirtualClass::lido(const char *nome, const T &valor)
{
    GravaLog(QStringLiteral("Get") + QString::fromLatin1(nome) + QStringLiteral(": ") + textoLido(valor));
    return valor;
}

// ---- Readers ----
QDateTime TRURoECFVirtualClass::DataHora() { return lido("DataHora", agora()); }
QString TRURoECFVirtualClass::NumCupom()
{
    const Memoria memoria(*this);
    return lido("NumCupom", zeros(fpNumCupom, 6));
}
QString TRURoECFVirtualClass::NumECF() { return lido("NumECF", zeros(fpNumECF, 3)); }
QString TRURoECFVirtualClass::NumSerie() { return lido("NumSerie", fpNumSerie); }
QString TRURoECFVirtualClass::NumVersao() { return lido("NumVersao", QStringLiteral("0.9.0a")); }
Decimal TRURoECFVirtualClass::Subtotal()
{
    const Memoria memoria(*this);
    // The coupon keeps money at four decimals, and the readers round it to two.
    return lido("SubTotal", Cupom.SubTotalCupom().round(2));
}
Decimal TRURoECFVirtualClass::TotalPago()
{
    const Memoria memoria(*this);
    return lido("TotalPago", Cupom.TotalPago().round(2));
}
QString TRURoECFVirtualClass::NumReducoesZRestantes() { return lido("NumReducoesZRestantes", QStringLiteral("9999")); }
QString TRURoECFVirtualClass::CNPJ() { return lido("CNPJ", fpCNPJ); }
QString TRURoECFVirtualClass::IE() { return lido("IE", fpIE); }
QString TRURoECFVirtualClass::IM() { return lido("IM", fpIM); }
QString TRURoECFVirtualClass::UsuarioAtual() { return lido("UsuarioAtual", QStringLiteral("0001")); }
QDateTime TRURoECFVirtualClass::DataHoraSB()
{
    // A fixed date and time, taken from no state.
    return lido("DataHoraSB", QDateTime(QDate(2013, 12, 30), QTime(11, 12)));
}
QString TRURoECFVirtualClass::SubModeloECF() { return lido("SubModeloECF", QStringLiteral("Virtual")); }
QString TRURoECFVirtualClass::PAF() { const Memoria memoria(*this); return lido("PAF", fpPAF); }
QDateTime TRURoECFVirtualClass::DataMovimento()
{
    const Memoria memoria(*this);
    return lido("DataMovimento", DiaMovimento);
}
Decimal TRURoECFVirtualClass::GrandeTotal()
{
    const Memoria memoria(*this);
    return lido("GrandeTotal", fpGrandeTotal.round(2));
}
Decimal TRURoECFVirtualClass::VendaBruta()
{
    const Memoria memoria(*this);
    return lido("VendaBruta", fpVendaBruta.round(2));
}
QString TRURoECFVirtualClass::NumCRO() { return lido("NumCRO", zeros(fpNumCRO, 3)); }
QString TRURoECFVirtualClass::NumCCF() { const Memoria memoria(*this); return lido("NumCCF", zeros(fpNumCCF, 6)); }
QString TRURoECFVirtualClass::NumGNF() { const Memoria memoria(*this); return lido("NumGNF", zeros(fpNumGNF, 6)); }
QString TRURoECFVirtualClass::NumGRG() { const Memoria memoria(*this); return lido("NumGRG", zeros(fpNumGRG, 6)); }
QString TRURoECFVirtualClass::NumCDC() { const Memoria memoria(*this); return lido("NumCDC", zeros(fpNumCDC, 6)); }
QString TRURoECFVirtualClass::NumCFC()
{
    const Memoria memoria(*this);
    // Cancelled coupons count both those cancelled after closing and those cancelled while still
    // open.
    return lido("NumCFC", zeros(CuponsCancelados + CuponsCanceladosEmAberto, 6));
}
QString TRURoECFVirtualClass::NumGNFC()
{
    const Memoria memoria(*this);
    return lido("NumGNFC", zeros(CNFCancelados, 6));
}
QString TRURoECFVirtualClass::NumCRZ() { const Memoria memoria(*this); return lido("NumCRZ", zeros(ReducoesZ, 6)); }
Decimal TRURoECFVirtualClass::TotalAcrescimos()
{
    const Memoria memoria(*this);
    return lido("TotalAcrescimos", fpTotalAcrescimos.round(2));
}
Decimal TRURoECFVirtualClass::TotalDescontos()
{
    const Memoria memoria(*this);
    return lido("TotalDescontos", fpTotalDescontos.round(2));
}
Decimal TRURoECFVirtualClass::TotalCancelamentos()
{
    const Memoria memoria(*this);
    return lido("TotalCancelamentos", CuponsCanceladosTotal.round(2));
}
Decimal TRURoECFVirtualClass::TotalCancelamentosEmAberto()
{
    const Memoria memoria(*this);
    return lido("TotalCancelamentosEmAberto", CuponsCanceladosEmAbertoTotal.round(2));
}
Decimal TRURoECFVirtualClass::TotalSubstituicaoTributaria()
{
    const Memoria memoria(*this);
    return lido("TotalSubstituicaoTributaria", totalDaPosicao(0));
}
Decimal TRURoECFVirtualClass::TotalIsencao()
{
    const Memoria memoria(*this);
    return lido("TotalIsencao", totalDaPosicao(1));
}
Decimal TRURoECFVirtualClass::TotalNaoTributado()
{
    const Memoria memoria(*this);
    return lido("TotalNaoTributado", totalDaPosicao(2));
}
Decimal TRURoECFVirtualClass::TotalAcrescimosISSQN()
{
    const Memoria memoria(*this);
    return lido("TotalAcrescimosISSQN", fpTotalAcrescimosISSQN.round(2));
}
Decimal TRURoECFVirtualClass::TotalDescontosISSQN()
{
    const Memoria memoria(*this);
    return lido("TotalDescontosISSQN", fpTotalDescontosISSQN.round(2));
}
Decimal TRURoECFVirtualClass::TotalCancelamentosISSQN()
{
    const Memoria memoria(*this);
    return lido("TotalCancelamentosISSQN", CuponsCanceladosTotalISSQN.round(2));
}
Decimal TRURoECFVirtualClass::TotalCancelamentosEmAbertoISSQN()
{
    const Memoria memoria(*this);
    return lido("TotalCancelamentosEmAbertoISSQN", CuponsCanceladosEmAbertoTotalISSQN.round(2));
}
Decimal TRURoECFVirtualClass::TotalSubstituicaoTributariaISSQN()
{
    const Memoria memoria(*this);
    return lido("TotalSubstituicaoTributariaISSQN", totalDaPosicao(3));
}
Decimal TRURoECFVirtualClass::TotalIsencaoISSQN()
{
    const Memoria memoria(*this);
    return lido("TotalIsencaoISSQN", totalDaPosicao(4));
}
Decimal TRURoECFVirtualClass::TotalNaoTributadoISSQN()
{
    const Memoria memoria(*this);
    return lido("TotalNaoTributadoISSQN", totalDaPosicao(5));
}
Decimal TRURoECFVirtualClass::TotalCancelamentosOPNF()
{
    const Memoria memoria(*this);
    return lido("TotalCancelamentosOPNF", CNFCanceladosTotal.round(2));
}
QString TRURoECFVirtualClass::NumCOOInicial()
{
    const Memoria memoria(*this);
    return lido("NumCOOInicial", zeros(COOInicial, 6));
}
int TRURoECFVirtualClass::NumUltimoItem()
{
    const Memoria memoria(*this);
    return lido("NumUltimoItem", Cupom.Itens.Count());
}
bool TRURoECFVirtualClass::HorarioVerao() { const Memoria memoria(*this); return lido("HorarioVerao", fpHorarioVerao); }
bool TRURoECFVirtualClass::Arredonda() { return lido("Arredonda", m_arredonda); }

// Positions 0 to 5 of the rate list serve as fixed totalizers: three ICMS ones and three ISSQN
// ones, in the order the readers above use. A list shorter than the position gives zero, so with
// two entries TotalNaoTributado, position 2, returns 0.
Decimal TRURoECFVirtualClass::totalDaPosicao(int posicao)
{
    TRURoECFAliquotas *lista = GetAliquotas();
    return posicao < lista->Count() ? lista->Objects(posicao)->Total.round(2) : Decimal();
}

void TRURoECFVirtualClass::LerTotaisAliquota()
{
    const Memoria memoria(*this);
    GravaLog(QStringLiteral("LerTotaisAliquota"));
    // Logs and calls the Carrega method of the matching table; the three readers below do the same
    // for their own tables.
    CarregaAliquotas();
}
void TRURoECFVirtualClass::LerTotaisFormaPagamento()
{
    const Memoria memoria(*this);
    GravaLog(QStringLiteral("LerTotaisFormaPagamento"));
    CarregaFormasPagamento();
}
void TRURoECFVirtualClass::LerTotaisRelatoriosGerenciais()
{
    const Memoria memoria(*this);
    GravaLog(QStringLiteral("LerTotaisRelatoriosGerenciais"));
    CarregaRelatoriosGerenciais();
}
void TRURoECFVirtualClass::LerTotaisComprovanteNaoFiscal()
{
    const Memoria memoria(*this);
    GravaLog(QStringLiteral("LerTotaisComprovanteNaoFiscal"));
    CarregaComprovantesNaoFiscais();
}

TRURoECFAliquota *TRURoECFVirtualClass::AchaICMSAliquota(QString &aliquota)
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    return TRURoECFClass::AchaICMSAliquota(aliquota);
}

// ---- Programming the tables ----
void TRURoECFVirtualClass::ProgramaAliquota(const Decimal &aliquota, QChar tipo, const QString &)
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    TRURoECFAliquotas *lista = GetAliquotas();
    // The type is compared upper-cased. A rate already present with the same value and type is a
    // no-op rather than an error, and nothing is saved.
    const QChar t = tipo.toUpper();
    for (int i = 0; i < lista->Count(); ++i)
        if (lista->Objects(i)->Aliquota == aliquota && lista->Objects(i)->Tipo() == t)
            return;
    // The space check, the new entry and the save all run inside Guardado. The new index is the
    // count plus one, so the first rate gets "01". nova is held by unique_ptr until Add takes it.
    Guardado([&] {
        verificaEspaco(lista);
        auto nova = std::make_unique<TRURoECFAliquota>();
        nova->Indice = zeros(lista->Count() + 1, 2);
        nova->Aliquota = aliquota;
        nova->SetTipo(t);
        lista->Add(nova.release());
        GravaArqINI();
    });
}

// A description table gets a new entry at its end unless one with the same
// description is there; the caller's text becomes the stored one.
template <class Registro, class Lista>
void TRURoECFVirtualClass::programaDescricao(Lista *lista, QString &descricao, int primeiroIndice,
                                             const std::function<void(Registro &)> &completa)
{
    GravaLog(ComandoLOG);
    // Descriptions are compared after trimming and cutting to 20 characters, so "  Cartao de
    // credito internacional" is stored as "Cartao de credito in". On a duplicate the caller's text
    // is left as given and nothing is added.
    const QString d = descricaoTabela(descricao);
    if (temDescricao(lista, d))
        return;
    descricao = d;
    Guardado([&] {
        verificaEspaco(lista);
        auto *r = new Registro;
        // The index is the count plus primeiroIndice: payment forms start at "00" and the other
        // tables at "01".
        r->Indice = zeros(lista->Count() + primeiroIndice, 2);
        r->Descricao = d;
        // completa fills the fields particular to the record type before the record is added and
        // saved.
        completa(*r);
        lista->Add(r);
        GravaArqINI();
    });
}

void TRURoECFVirtualClass::ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &)
{
    const Memoria memoria(*this);
    // Payment forms start at "00", the change.
    programaDescricao<TRURoECFFormaPagamento>(GetFormasPagamento(), descricao, 0,
                                              [&](TRURoECFFormaPagamento &f) { f.PermiteVinculado = permiteVinculado; });
}

void TRURoECFVirtualClass::ProgramaRelatoriosGerenciais(QString &descricao, const QString &)
{
    const Memoria memoria(*this);
    programaDescricao<TRURoECFRelatorioGerencial>(GetRelatoriosGerenciais(), descricao, 1,
                                                  [](TRURoECFRelatorioGerencial &) {});
}

void TRURoECFVirtualClass::ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &)
{
    const Memoria memoria(*this);
    // An empty type, or "V" in either case, makes the receipt accept linked coupons; any other
    // type does not.
    const bool vinculado = tipo.isEmpty() || tipo.toUpper() == QStringLiteral("V");
    programaDescricao<TRURoECFComprovanteNaoFiscal>(GetComprovantesNaoFiscais(), descricao, 1,
                                                    [&](TRURoECFComprovanteNaoFiscal &c) { c.PermiteVinculado = vinculado; });
}

// ---- An item's adjustment undone ----
void TRURoECFVirtualClass::CancelaDescontoAcrescimoItem(int numItem, const QString &tipoAcrescimoDesconto)
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    if (fpEstado != estVenda)
        throw ERURoECFErro(QStringLiteral("O Estado nao é \"VENDA\""));
    // Item 0 means the last item sold. With none sold it stays 0, and the next check reports that
    // no item was sold ahead of the range check.
    if (numItem == 0)
        numItem = Cupom.Itens.Count();
    if (Cupom.Itens.Vazia())
        throw ERURoECFErro(QStringLiteral("Nenhum Item foi vendido ainda"));
    Cupom.VerificaFaixaItem(numItem);
    TRURoECFVirtualClassItemCupom *item = Cupom.Itens.Objects(numItem - 1);
    if (item->DescAcres == Decimal())
        throw ERURoECFErro(QStringLiteral("Item (%1) não possui Desconto ou Acréscimo.").arg(zeros(numItem, 3)));
    Guardado([&] {
        // The adjustment is kept before it is cleared, because its sign decides which totals are
        // undone.
        const Decimal a = item->DescAcres;
        Cupom.CancelaDescontoAcrescimoItem(numItem);
        // Cupom.CancelaDescontoAcrescimoItem leaves the item's adjustment set, so it is cleared
        // here.
        item->DescAcres = Decimal();
        TRURoECFAliquota &aliquota = aliquotaDoItem(*item);
        const bool iss = aliquota.Tipo() == u'S';
        // A positive value was an increase: it comes off the increase total, the grand total and
        // the gross sale. A negative value was a discount: its size comes off the discount total,
        // never below zero, so a discount of -0.30 lowers descontos by 0.30.
        if (a >= Decimal()) {
            (iss ? fpTotalAcrescimosISSQN : fpTotalAcrescimos) -= a;
            fpGrandeTotal -= a;
            fpVendaBruta -= a;
        } else {
            Decimal &descontos = iss ? fpTotalDescontosISSQN : fpTotalDescontos;
            descontos = std::max(Decimal(), descontos - a.abs());
        }
        // Subtracting the signed value gives a discount back to the rate total (-0.30 adds 0.30)
        // and removes an increase, floored at zero.
        aliquota.Total = std::max(Decimal(), aliquota.Total - a);
        CancelaDescontoAcrescimoItemVirtual(*item, tipoAcrescimoDesconto);
        GravaArqINI();
    });
}

// ---- Non-fiscal receipts ----
void TRURoECFVirtualClass::AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco)
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    // The base class decides whether a new document may open, before anything changes.
    TRURoECFClass::TestaPodeAbrirCupom();
    Guardado([&] {
        // The coupon model is cleared so that RegistraCNF does not meet items left over from an
        // earlier coupon, which it would refuse.
        ZeraCupom();
        SetEstadoECFVirtual(estNaoFiscal);
        AbreNaoFiscalVirtual(cpfCnpj, nome, endereco);
        AbreDocumento();
    });
}

void TRURoECFVirtualClass::RegistraItemNaoFiscal(const QString &codCNF, const Decimal &valor, const QString &obs)
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    if (fpEstado != estNaoFiscal)
        throw ERURoECFErro(QStringLiteral("Comprovante Não Fiscal não foi aberto"));
    if (valor <= Decimal())
        throw ERURoECFErro(QStringLiteral("Valor deve ser maior que Zero"));
    TRURoECFComprovanteNaoFiscal *tipo = AchaCNFIndice(codCNF);
    if (!tipo)
        throw ERURoECFErro(QStringLiteral("Comprovante Não Fiscal %1 Inválido").arg(codCNF));
    // pos is the zero-based list position of the type AchaCNFIndice returned, found by pointer.
    // The coupon entry stores it as PosCNF, and CancelaItemNaoFiscal uses it to find the type
    // again.
    int pos = 0;
    while (GetComprovantesNaoFiscais()->Objects(pos) != tipo)
        ++pos;
    Guardado([&] {
        TRURoECFVirtualClassCNFCupom *entrada = Cupom.RegistraCNF(obs, pos, valor);
        // The type's total takes the coupon's rounded value, rounded again to cents.
        tipo->Total += entrada->Valor.round(2);
        RegistraItemNaoFiscalVirtual(*entrada);
        GravaArqINI();
    });
}

void TRURoECFVirtualClass::CancelaItemNaoFiscal(int numItem)
{
    const Memoria memoria(*this);
    if (numItem < 1 || numItem > Cupom.CNFs.Count())
        throw ERURoECFErro(QStringLiteral("Item (%1) fora da Faixa.").arg(zeros(numItem, 3)));
    Guardado([&] {
        CancelaItemVendidoVirtual(numItem);
        // Value and position are read before CancelaCNF, which sets the entry's value to zero.
        const TRURoECFVirtualClassCNFCupom *entrada = Cupom.CNFs.Objects(numItem - 1);
        const Decimal valor = entrada->Valor;
        const int pos = entrada->PosCNF;
        Cupom.CancelaCNF(numItem);
        CNFCanceladosTotal += valor;
        // The stored position is checked against the current list before the type's total is
        // lowered.
        if (pos >= 0 && pos < GetComprovantesNaoFiscais()->Count()) {
            TRURoECFComprovanteNaoFiscal &tipo = *GetComprovantesNaoFiscais()->Objects(pos);
            tipo.Total = (tipo.Total - valor).round(2);
        }
        GravaArqINI();
    });
}

void TRURoECFVirtualClass::FechaNaoFiscal(const QString &observacao, int indiceBMP)
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    QString obs = observacao;
    // Existing CRLF pairs are first reduced to LF so that they are not doubled, then every LF
    // becomes CRLF: "a\r\nb\nc" becomes "a\r\nb\r\nc".
    obs.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    Guardado([&] {
        EnviaConsumidorVirtual();
        FechaCupomVirtual(obs, indiceBMP);
        SetEstadoECFVirtual(estLivre);
        GravaArqINI();
    });
}

void TRURoECFVirtualClass::Sangria(const Decimal &valor, const QString &obs, const QString &descricaoCNF,
                                   const QString &, int indiceBMP)
{
    const Memoria memoria(*this);
    TRURoECFComprovanteNaoFiscal *tipo = TRURoECFClass::AchaCNFDescricao(descricaoCNF, true, true);
    if (!tipo)
        throw ERURoECFErro(
            QStringLiteral("Não existe nenhum Comprovante Não Fiscal cadastrado como: \"%1\" ").arg(descricaoCNF));
    const QString indice = tipo->Indice;
    AbreNaoFiscal(QString(), QString(), QString());
    // Once the receipt is open, any failure while registering or closing leads to an attempt to
    // cancel it. A failure of that cancel is swallowed, and the original error is rethrown. A
    // failure in AbreNaoFiscal itself propagates with no cancel.
    try {
        RegistraItemNaoFiscal(indice, valor, QString());
        FechaNaoFiscal(obs, indiceBMP);
    } catch (...) {
        try {
            CancelaNaoFiscal();
        } catch (...) {
        }
        throw;
    }
}

// ---- Managerial reports and linked receipts ----
void TRURoECFVirtualClass::AbreRelatorioGerencial(int indice)
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    const TRURoECFEstado estado = Estado();
    // Only estLivre, estRequerZ and estRequerX are accepted, although the message names only
    // LIVRE.
    if (estado != estLivre && estado != estRequerZ && estado != estRequerX)
        throw ERURoECFErro(QStringLiteral("O Estado não é \"LIVRE\""));
    // An index below 1 is read as 1, so 0 looks up report "01".
    const QString numero = zeros(std::max(indice, 1), 2);
    TRURoECFRelatorioGerencial *relatorio = AchaRGIndice(numero);
    if (!relatorio)
        throw ERURoECFErro(QStringLiteral("Relatório Gerencial %1 Inválido").arg(numero));
    // The report clears the coupon model: a coupon left open is cancelled
    // first.
    CancelaCupomDeixadoAberto();
    Guardado([&] {
        // Opening counts against GNF, GRG, CER and the report's own counter, all saved together
        // with the new state.
        ++fpNumGNF;
        ++fpNumGRG;
        ++NumCER;
        ++relatorio->Contador;
        ZeraCupom();
        SetEstadoECFVirtual(estRelatorio);
        AbreRelatorioGerencialVirtual(indice);
        AbreDocumento();
        GravaArqINI();
    });
}

void TRURoECFVirtualClass::AbreCupomVinculado(const QString &coo, const QString &codFormaPagto,
                                              const QString &codComprovanteNaoFiscal, const Decimal &valor)
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    if (coo.trimmed().isEmpty())
        throw ERURoECFErro(QStringLiteral("COO inválido"));
    if (Estado() != estLivre)
        throw ERURoECFErro(QStringLiteral("O Estado não é \"LIVRE\""));
    // The coupon model still holds the last coupon's payments. With none, the last document is
    // taken not to be a coupon.
    if (Cupom.Pagamentos.Vazia())
        throw ERURoECFErro(QStringLiteral("Ultimo Documento não é Cupom"));
    // Trimmed and right-aligned to six characters with truncation: "123" becomes "000123" and
    // "1234567" becomes "123456".
    const QString numCOO = coo.trimmed().rightJustified(6, u'0', true);
    TRURoECFFormaPagamento *forma = AchaFPGIndice(codFormaPagto);
    if (!forma)
        throw ERURoECFErro(QStringLiteral("Posição de Pagamento: %1 inválida").arg(codFormaPagto));
    if (!forma->PermiteVinculado)
        throw ERURoECFErro(QStringLiteral("Forma de Pagamento: %1-%2 não permite Vinculado")
                               .arg(forma->Indice, forma->Descricao));
    // Payments store the form's position as an integer, so the index "03" is compared as 3.
    const int numero = forma->Indice.toInt();
    bool usada = false;
    for (int i = 0; i < Cupom.Pagamentos.Count(); ++i)
        usada = usada || Cupom.Pagamentos.Objects(i)->PosFPG == numero;
    if (!usada)
        throw ERURoECFErro(
            QStringLiteral("Forma de Pagamento: %1 não foi utilizada no Cupom anterior").arg(forma->Descricao));
    Guardado([&] {
        ++fpNumGNF;
        ++fpNumCDC;
        // The subtotal is read, and logged by Subtotal, before the state changes.
        const Decimal subtotalAnterior = Subtotal();
        SetEstadoECFVirtual(estRelatorio);
        AbreCupomVinculadoVirtual(numCOO, *forma, codComprovanteNaoFiscal, subtotalAnterior, valor);
        AbreDocumento();
    });
}

void TRURoECFVirtualClass::FechaRelatorio()
{
    const Memoria memoria(*this);
    GravaLog(QStringLiteral("FechaRelatorio"));
    // Outside a report this is a silent no-op, so closing twice does nothing.
    if (fpEstado != estRelatorio)
        return;
    Guardado([&] {
        SetEstadoECFVirtual(estLivre);
        FechaRelatorioVirtual();
        GravaArqINI();
    });
}

// Report lines are only logged, and linked-coupon lines take the same path.
void TRURoECFVirtualClass::LinhaRelatorioGerencial(const QString &, int) { GravaLog(ComandoLOG); }
void TRURoECFVirtualClass::LinhaCupomVinculado(const QString &linha) { LinhaRelatorioGerencial(linha, 0); }
void TRURoECFVirtualClass::CortaPapel(bool) { GravaLog(ComandoLOG); }

// ---- Summer time, operator, PAF and tags ----
void TRURoECFVirtualClass::MudaHorarioVerao()
{
    const Memoria memoria(*this);
    GravaLog(QStringLiteral("MudaHorarioVerao"));
    // The flag is toggled first and then saved. If saving throws, the flag is restored so that
    // memory matches the file.
    fpHorarioVerao = !fpHorarioVerao;
    try {
        GravaArqINI();
    } catch (...) {
        fpHorarioVerao = !fpHorarioVerao;
        throw;
    }
}

void TRURoECFVirtualClass::MudaHorarioVerao(bool eHorarioVerao)
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    // Changes only when the requested value differs, and does so through the toggle above.
    if (eHorarioVerao != fpHorarioVerao)
        MudaHorarioVerao();
}

void TRURoECFVirtualClass::IdentificaOperador(const QString &nomeOperador)
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    Operador = nomeOperador;
}

void TRURoECFVirtualClass::IdentificaPAF(const QString &nomeVersao, const QString &md5)
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    // The name replaces the stored PAF. A non-empty md5 is appended after "|", or stands alone
    // when the name is empty.
    fpPAF = nomeVersao;
    if (!md5.isEmpty())
        fpPAF += (fpPAF.isEmpty() ? QString() : QStringLiteral("|")) + md5;
}

QString TRURoECFVirtualClass::TraduzirTag(const QString &tag) { return tag; }

QString TRURoECFVirtualClass::TraduzirTagBloco(const QString &tag, const QString &conteudo)
{
    // The closing tag inserts "/" after the tag's first character, so "<n>" with "texto" gives
    // "<n>texto</n>".
    return tag + conteudo + TraduzirTag(QStringLiteral("</") + tag.mid(1));
}
