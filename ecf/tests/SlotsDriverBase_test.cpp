// The whole interface of the driver base, slot by slot in its fixed order:
// each unsupported operation raises the unsupported-operation error naming
// itself (or the operation it delegates to) and the model, each refusal
// raises its own text, and each constant reader answers its constant. The
// slots whose behaviour is composed are marked and tested in their own files.
#include "ecf/tests/ApoioECF.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::test::ComponenteTeste;

// Selects which check the loop applies to a row. Constante rows are called once and their text
// compared, Composta rows are skipped, and the other three kinds must throw. NaoImplementada and
// Recusa both expect ERURoECFCMDInvalido but build the expected message differently. Erro expects
// ERURoECFErro and is flagged if a CMDInvalido arrives instead.
enum class Tipo {
    NaoImplementada,  // the unsupported-operation error with `texto` as the name
    Recusa,           // ERURoECFCMDInvalido with `texto`
    Erro,             // ERURoECFErro (not a refusal) with `texto`
    Constante,        // `chamada` answers `texto`
    Composta,         // behaviour tested elsewhere
};

// One row of the table: the number the loop checks against the row's position, a label for failure
// output, the kind of check, the expected text and the call that drives the operation.
struct Slot {
    // Must equal the row's index in the vector, so rows cannot be inserted, dropped or reordered
    // without renumbering every row after them.
    int numero;
    const char *operacao;
    Tipo tipo;
    // Its meaning depends on tipo. For Constante it is the whole expected answer, and for Recusa
    // and Erro the whole error message. For NaoImplementada it is only the operation name spliced
    // into the fixed unsupported-operation message.
    QString texto;
    // Takes the driver by reference, so every row acts on the single instance the test builds and
    // later rows see any state an earlier call leaves behind. For throwing kinds it returns an
    // empty QString that the loop discards. For Composta rows it is nullptr and is never invoked.
    std::function<QString(TRURoECFClass &)> chamada;
};

// Renders a bool as the words the boolean rows expect, so GavetaAberta returning false compares
// equal to the shared falso text.
QString b(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
// Renders a decimal through its own toString. The total rows expect this to give exactly the zero
// text for an untouched total.
QString d(const kv::Decimal &v) { return v.toString(); }

// Assigned to the driver's fpModeloStr before the loop and also spliced into every expected error
// text. Slot 0 and all refusal and unsupported messages stay consistent through this one value.
const QString kModelo = QStringLiteral("Modelo de Teste");

// Builds the whole table fresh on each call. The helper lambdas below fix each row's kind and
// adapt void operations to the QString-returning call.
std::vector<Slot> slots_()
{
    using E = TRURoECFClass &;
    // The DataHora and DataMovimento rows expect this instant rendered with milliseconds, so the
    // driver must report it exactly, down to the 500 ms. ArquivosMFDDiarios also receives it as
    // both ends of its range.
    const QDateTime agora(QDate(2026, 3, 15), QTime(10, 20, 30, 500));
    // Decimal one, used wherever an operation needs an amount, quantity or price. The lambdas that
    // need it capture it by value.
    const kv::Decimal um(1);
    QStringList linhas;
    // Builds a NaoImplementada row whose expected name may differ from op. This covers operations
    // that report an accented name or the operation they delegate to, such as SubtotalizaNaoFiscal
    // naming SubtotalizaCupom. The void call is wrapped to return an empty QString only so it fits
    // the row's call type.
    const auto nao = [](int n, const char *op, const char *nome, std::function<void(E)> f) {
        return Slot{n, op, Tipo::NaoImplementada, QString::fromUtf8(nome), [f](E e) { f(e); return QString(); }};
    };
    // Builds a Constante row expecting a null QString. Qt compares null and empty strings as
    // equal, so the reader passes whether it returns QString() or an empty literal.
    const auto vazio = [](int n, const char *op, std::function<QString(E)> f) {
        return Slot{n, op, Tipo::Constante, QString(), f};
    };
    // Builds a Constante row with an explicit answer. The call may do setup before reading: the
    // SetDecimaisPreco row sets 2 and then reads DecimaisPreco back.
    const auto constante = [](int n, const char *op, const QString &valor, std::function<QString(E)> f) {
        return Slot{n, op, Tipo::Constante, valor, f};
    };
    // Keeps a slot's number in the sequence while leaving its behaviour to other tests. The null
    // call is never reached, because the loop continues on Composta before calling anything.
    const auto composta = [](int n, const char *op) { return Slot{n, op, Tipo::Composta, QString(), nullptr}; };
    // Builds a row whose ERURoECFCMDInvalido message must equal texto word for word, with no
    // unsupported-operation wrapper. The refusal texts passed to it already have the model name
    // filled in with arg.
    const auto recusa = [](int n, const char *op, const QString &texto, std::function<void(E)> f) {
        return Slot{n, op, Tipo::Recusa, texto, [f](E e) { f(e); return QString(); }};
    };
    // Shared expected texts for the decimal totals and the boolean readers that answer false.
    const QString zero = QStringLiteral("0");
    const QString falso = QStringLiteral("false");
    // Computed once from agora, so both date rows compare against the same rendering.
    const QString agoraTexto = agora.toString(Qt::ISODateWithMs);
    // Covers the common case, where the message names the operation by the same text as the row
    // label. The [&] capture reaches nao only while slots_ runs; each returned row holds its own
    // copy of f.
    const auto mesmoNome = [&](int n, const char *op, std::function<void(E)> f) { return nao(n, op, op, f); };
    // Row order is index order, 0 through 178, matching the size the test asserts. A new slot goes
    // at the end with the next number, and the asserted count must change with it.
    return {
        constante(0, "ModeloStr", kModelo, [](E e) { return e.ModeloStr(); }),
        constante(1, "DataHora", agoraTexto, [](E e) { return e.DataHora().toString(Qt::ISODateWithMs); }),
        vazio(2, "NumCupom", [](E e) { return e.NumCupom(); }),
        constante(3, "NumECF", "001", [](E e) { return e.NumECF(); }),
        constante(4, "NumLoja", "001", [](E e) { return e.NumLoja(); }),
        vazio(5, "NumSerie", [](E e) { return e.NumSerie(); }),
        vazio(6, "NumSerieMFD", [](E e) { return e.NumSerieMFD(); }),
        vazio(7, "NumVersao", [](E e) { return e.NumVersao(); }),
        constante(8, "Subtotal", zero, [](E e) { return d(e.Subtotal()); }),
        constante(9, "TotalPago", zero, [](E e) { return d(e.TotalPago()); }),
        composta(10, "NumReducoesZRestantes"),
        vazio(11, "CNPJ", [](E e) { return e.CNPJ(); }),
        vazio(12, "IE", [](E e) { return e.IE(); }),
        vazio(13, "IM", [](E e) { return e.IM(); }),
        vazio(14, "Cliche", [](E e) { return e.Cliche(); }),
        vazio(15, "UsuarioAtual", [](E e) { return e.UsuarioAtual(); }),
        composta(16, "DataHoraSB"),
        vazio(17, "SubModeloECF", [](E e) { return e.SubModeloECF(); }),
        vazio(18, "PAF", [](E e) { return e.PAF(); }),
        constante(19, "DataMovimento", agoraTexto, [](E e) { return e.DataMovimento().toString(Qt::ISODateWithMs); }),
        constante(20, "DataHoraUltimaReducaoZ", "null", [](E e) { return e.DataHoraUltimaReducaoZ().isNull() ? QStringLiteral("null") : QString(); }),
        constante(21, "GrandeTotal", zero, [](E e) { return d(e.GrandeTotal()); }),
        constante(22, "NumCRO", "001", [](E e) { return e.NumCRO(); }),
        vazio(23, "NumCCF", [](E e) { return e.NumCCF(); }),
        vazio(24, "NumGNF", [](E e) { return e.NumGNF(); }),
        vazio(25, "NumGRG", [](E e) { return e.NumGRG(); }),
        vazio(26, "NumCDC", [](E e) { return e.NumCDC(); }),
        vazio(27, "NumCFC", [](E e) { return e.NumCFC(); }),
        vazio(28, "NumGNFC", [](E e) { return e.NumGNFC(); }),
        constante(29, "NumCRZ", "00000", [](E e) { return e.NumCRZ(); }),
        vazio(30, "NumCFD", [](E e) { return e.NumCFD(); }),
        vazio(31, "NumNCN", [](E e) { return e.NumNCN(); }),
        vazio(32, "NumCCDC", [](E e) { return e.NumCCDC(); }),
        constante(33, "VendaBruta", zero, [](E e) { return d(e.VendaBruta()); }),
        constante(34, "TotalTroco", zero, [](E e) { return d(e.TotalTroco()); }),
        constante(35, "TotalAcrescimos", zero, [](E e) { return d(e.TotalAcrescimos()); }),
        constante(36, "TotalCancelamentos", zero, [](E e) { return d(e.TotalCancelamentos()); }),
        constante(37, "TotalCancelamentosEmAberto", zero, [](E e) { return d(e.TotalCancelamentosEmAberto()); }),
        constante(38, "TotalDescontos", zero, [](E e) { return d(e.TotalDescontos()); }),
        constante(39, "TotalSubstituicaoTributaria", zero, [](E e) { return d(e.TotalSubstituicaoTributaria()); }),
        constante(40, "TotalNaoTributado", zero, [](E e) { return d(e.TotalNaoTributado()); }),
        constante(41, "TotalIsencao", zero, [](E e) { return d(e.TotalIsencao()); }),
        // Its reading is unsupported; the sum so far is the answer.
        constante(42, "TotalNaoFiscal", zero, [](E e) { return d(e.TotalNaoFiscal()); }),
        constante(43, "TotalAcrescimosISSQN", zero, [](E e) { return d(e.TotalAcrescimosISSQN()); }),
        constante(44, "TotalCancelamentosISSQN", zero, [](E e) { return d(e.TotalCancelamentosISSQN()); }),
        constante(45, "TotalCancelamentosEmAbertoISSQN", zero, [](E e) { return d(e.TotalCancelamentosEmAbertoISSQN()); }),
        constante(46, "TotalDescontosISSQN", zero, [](E e) { return d(e.TotalDescontosISSQN()); }),
        constante(47, "TotalIsencaoISSQN", zero, [](E e) { return d(e.TotalIsencaoISSQN()); }),
        constante(48, "TotalNaoTributadoISSQN", zero, [](E e) { return d(e.TotalNaoTributadoISSQN()); }),
        constante(49, "TotalSubstituicaoTributariaISSQN", zero, [](E e) { return d(e.TotalSubstituicaoTributariaISSQN()); }),
        constante(50, "TotalAcrescimosOPNF", zero, [](E e) { return d(e.TotalAcrescimosOPNF()); }),
        constante(51, "TotalCancelamentosOPNF", zero, [](E e) { return d(e.TotalCancelamentosOPNF()); }),
        constante(52, "TotalDescontosOPNF", zero, [](E e) { return d(e.TotalDescontosOPNF()); }),
        vazio(53, "NumCOOInicial", [](E e) { return e.NumCOOInicial(); }),
        constante(54, "NumUltimoItem", zero, [](E e) { return QString::number(e.NumUltimoItem()); }),
        mesmoNome(55, "DadosUltimaReducaoZ", [](E e) { e.DadosUltimaReducaoZ(); }),
        composta(56, "DadosReducaoZ"),
        constante(57, "Estado", "estNaoInicializada", [](E e) { return NomeEstadoECF(e.Estado()); }),
        constante(58, "GavetaAberta", falso, [](E e) { return b(e.GavetaAberta()); }),
        constante(59, "PoucoPapel", falso, [](E e) { return b(e.PoucoPapel()); }),
        constante(60, "HorarioVerao", falso, [](E e) { return b(e.HorarioVerao()); }),
        constante(61, "Arredonda", falso, [](E e) { return b(e.Arredonda()); }),
        constante(62, "ChequePosicionado", "true", [](E e) { return b(e.ChequePosicionado()); }),
        constante(63, "PermiteISSQN", falso, [](E e) { return b(e.PermiteISSQN()); }),
        constante(64, "TipoUltimoDocumento", "19", [](E e) { return QString::number(e.TipoUltimoDocumento()); }),
        constante(65, "SetDecimaisPreco", "2", [](E e) { e.SetDecimaisPreco(2); return QString::number(e.DecimaisPreco()); }),
        constante(66, "SetDecimaisQtd", "4", [](E e) { e.SetDecimaisQtd(4); return QString::number(e.DecimaisQtd()); }),
        mesmoNome(67, "EnviaComando_ECF", [](E e) { e.EnviaComando_ECF(QStringLiteral("x")); }),
        composta(68, "AguardaResposta"),
        composta(69, "TransmitirComando"),
        Slot{70, "VerificaFimLeitura", Tipo::Erro,
             QStringLiteral("Erro Function VerificaFimLeitura não implementada em ") + kModelo + u' ',
             [](E e) { QString r; QDateTime t; e.VerificaFimLeitura(r, t); return QString(); }},
        constante(71, "VerificaFimImpressao", "true", [](E e) { QDateTime t; return b(e.VerificaFimImpressao(t)); }),
        composta(72, "VerEmLinha"),
        composta(73, "RelatorioGerencial"),
        composta(74, "CupomVinculado"),
        composta(75, "Ativar"),
        composta(76, "Desativar"),
        composta(77, "CarregaAliquotas"),
        mesmoNome(78, "LerTotaisAliquota", [](E e) { e.LerTotaisAliquota(); }),
        composta(79, "AchaICMSAliquota(tipo, aliquota)"),
        composta(80, "AchaICMSAliquota(texto)"),
        composta(81, "AchaICMSIndice"),
        mesmoNome(82, "ProgramaAliquota", [um](E e) { e.ProgramaAliquota(um, u'T', QString()); }),
        composta(83, "CarregaTotalizadoresNaoTributados"),
        composta(84, "LerTotaisTotalizadoresNaoTributados"),
        composta(85, "AchaTotalizadorNaoTributadoIndice"),
        composta(86, "CarregaFormasPagamento"),
        mesmoNome(87, "LerTotaisFormaPagamento", [](E e) { e.LerTotaisFormaPagamento(); }),
        composta(88, "AchaFPGDescricao"),
        composta(89, "AchaFPGIndice"),
        mesmoNome(90, "ProgramaFormaPagamento", [](E e) { QString t; e.ProgramaFormaPagamento(t, true, QString()); }),
        composta(91, "CarregaRelatoriosGerenciais"),
        mesmoNome(92, "LerTotaisRelatoriosGerenciais", [](E e) { e.LerTotaisRelatoriosGerenciais(); }),
        composta(93, "AchaRGDescricao"),
        composta(94, "AchaRGIndice"),
        nao(95, "ProgramaRelatoriosGerenciais", "ProgramaRelatóriosGerenciais",
            [](E e) { QString t; e.ProgramaRelatoriosGerenciais(t, QString()); }),
        composta(96, "CarregaComprovantesNaoFiscais"),
        mesmoNome(97, "LerTotaisComprovanteNaoFiscal", [](E e) { e.LerTotaisComprovanteNaoFiscal(); }),
        composta(98, "AchaCNFDescricao"),
        composta(99, "AchaCNFIndice"),
        composta(100, "AchaCNFFormaPagamento"),
        mesmoNome(101, "ProgramaComprovanteNaoFiscal", [](E e) { QString t; e.ProgramaComprovanteNaoFiscal(t, QString(), QString()); }),
        composta(102, "CarregaUnidadesMedida"),
        composta(103, "AchaUMDDescricao"),
        composta(104, "AchaUMDIndice"),
        mesmoNome(105, "ProgramaUnidadeMedida", [](E e) { QString t; e.ProgramaUnidadeMedida(t); }),
        constante(106, "EmLinha", "true", [](E e) { return b(e.EmLinha(1)); }),
        mesmoNome(107, "AbreCupom", [](E e) { e.AbreCupom(); }),
        mesmoNome(108, "AbreBilhetePassagem", [](E e) {
            // Every argument is value-initialised except one, given as the enumerator
            // tbRodIntermun. The row checks only the unsupported error, whose expected text does
            // not depend on these values.
            e.AbreBilhetePassagem({}, {}, {}, {}, {}, {}, {}, tbRodIntermun, {}, {}, {}, {});
        }),
        mesmoNome(109, "LegendaInmetroProximoItem", [](E e) { e.LegendaInmetroProximoItem(); }),
        mesmoNome(110, "VendeItem", [um](E e) { e.VendeItem({}, {}, {}, um, um, {}, {}, {}, {}, 0); }),
        mesmoNome(111, "VendeItemEx", [](E e) { e.VendeItemEx(TRURoECFItemEx{}); }),
        mesmoNome(112, "DescontoAcrescimoItemAnterior", [um](E e) { e.DescontoAcrescimoItemAnterior(um, {}, {}, 0); }),
        mesmoNome(113, "SubtotalizaCupom", [](E e) { e.SubtotalizaCupom({}, {}); }),
        mesmoNome(114, "CancelaDescontoAcrescimoSubTotal", [](E e) { e.CancelaDescontoAcrescimoSubTotal(u'D'); }),
        mesmoNome(115, "EfetuaPagamento", [um](E e) { e.EfetuaPagamento({}, um, {}, false, 0); }),
        mesmoNome(116, "EstornaPagamento", [um](E e) { e.EstornaPagamento({}, {}, um, {}); }),
        mesmoNome(117, "FechaCupom", [](E e) { e.FechaCupom({}, 0); }),
        mesmoNome(118, "CancelaCupom", [](E e) { e.CancelaCupom(0); }),
        mesmoNome(119, "CancelaItemVendido", [](E e) { e.CancelaItemVendido(1); }),
        mesmoNome(120, "CancelaItemVendidoParcial", [um](E e) { e.CancelaItemVendidoParcial(1, um); }),
        mesmoNome(121, "CancelaDescontoAcrescimoItem", [](E e) { e.CancelaDescontoAcrescimoItem(1, {}); }),
        composta(122, "NaoFiscalCompleto"),
        mesmoNome(123, "AbreNaoFiscal", [](E e) { e.AbreNaoFiscal({}, {}, {}); }),
        mesmoNome(124, "RegistraItemNaoFiscal", [um](E e) { e.RegistraItemNaoFiscal({}, um, {}); }),
        // The non-fiscal steps go through the coupon's operations.
        nao(125, "SubtotalizaNaoFiscal", "SubtotalizaCupom", [](E e) { e.SubtotalizaNaoFiscal({}, {}); }),
        nao(126, "EfetuaPagamentoNaoFiscal", "EfetuaPagamento", [um](E e) { e.EfetuaPagamentoNaoFiscal({}, um, {}, false); }),
        nao(127, "FechaNaoFiscal", "FechaCupom", [](E e) { e.FechaNaoFiscal({}, 0); }),
        nao(128, "CancelaNaoFiscal", "CancelaCupom", [](E e) { e.CancelaNaoFiscal(); }),
        mesmoNome(129, "CancelaItemNaoFiscal", [](E e) { e.CancelaItemNaoFiscal(1); }),
        Slot{130, "Sangria", Tipo::Erro,
             QStringLiteral("Não existe nenhum Comprovante Não Fiscal cadastrado como: \"SANGRIA\" "),
             [um](E e) { e.Sangria(um, {}, QStringLiteral("SANGRIA"), QStringLiteral("DINHEIRO"), 0); return QString(); }},
        Slot{131, "Suprimento", Tipo::Erro,
             QStringLiteral("Não existe nenhum Comprovante Não Fiscal cadastrado como: \"SUPRIMENTO\" "),
             [um](E e) { e.Suprimento(um, {}, QStringLiteral("SUPRIMENTO"), QStringLiteral("DINHEIRO"), 0); return QString(); }},
        mesmoNome(132, "EstornaCCD", [](E e) { e.EstornaCCD(true); }),
        recusa(133, "AbreGaveta", QStringLiteral("A Impressora %1 não manipula Gavetas").arg(kModelo), [](E e) { e.AbreGaveta(); }),
        mesmoNome(134, "LeituraX", [](E e) { e.LeituraX(); }),
        mesmoNome(135, "LeituraXSerial", [](E e) { QStringList l; e.LeituraXSerial(l); }),
        mesmoNome(136, "ReducaoZ", [](E e) { e.ReducaoZ({}); }),
        mesmoNome(137, "AbreRelatorioGerencial", [](E e) { e.AbreRelatorioGerencial(1); }),
        mesmoNome(138, "LinhaRelatorioGerencial", [](E e) { e.LinhaRelatorioGerencial({}, 0); }),
        mesmoNome(139, "AbreCupomVinculado", [um](E e) { e.AbreCupomVinculado({}, {}, {}, um); }),
        mesmoNome(140, "LinhaCupomVinculado", [](E e) { e.LinhaCupomVinculado({}); }),
        mesmoNome(141, "SegundaViaVinculado", [](E e) { e.SegundaViaVinculado(); }),
        nao(142, "ReimpressaoVinculado", "ReimpressãoVinculado", [](E e) { e.ReimpressaoVinculado(); }),
        mesmoNome(143, "FechaRelatorio", [](E e) { e.FechaRelatorio(); }),
        // Line feeds go as a report line.
        nao(144, "PulaLinhas", "LinhaRelatorioGerencial", [](E e) { e.PulaLinhas(0); }),
        nao(145, "CortaPapel", "LinhaRelatorioGerencial", [](E e) { e.CortaPapel(true); }),
        recusa(146, "ImprimeCheque", QStringLiteral("Rotina de Impressão de Cheques não implementada para Impressora %1 ").arg(kModelo),
               [um](E e) { e.ImprimeCheque({}, um, {}, {}, {}, {}); }),
        mesmoNome(147, "CancelaImpressaoCheque", [](E e) { e.CancelaImpressaoCheque(); }),
        recusa(148, "LeCMC7", QStringLiteral("Rotina de Leitura de CMC7 de Cheques não implementada para Impressora %1 ").arg(kModelo),
               [](E e) { e.LeCMC7(); }),
        mesmoNome(149, "MudaHorarioVerao", [](E e) { e.MudaHorarioVerao(); }),
        nao(150, "MudaHorarioVerao(bool)", "MudaHorarioVerao(EHorarioVerao: Boolean)", [](E e) { e.MudaHorarioVerao(true); }),
        mesmoNome(151, "MudaArredondamento", [](E e) { e.MudaArredondamento(true); }),
        composta(152, "PreparaTabelas"),
        composta(153, "CorrigeEstadoErro"),
        recusa(154, "ImpactoAgulhas", QStringLiteral("A Impressora %1 não permite ajustar o Impacto das Agulhas").arg(kModelo),
               [](E e) { e.ImpactoAgulhas(2); }),
        mesmoNome(155, "LeituraMemoriaFiscal", [](E e) { e.LeituraMemoriaFiscal(QDateTime(), QDateTime(), false); }),
        mesmoNome(156, "LeituraMemoriaFiscal", [](E e) { e.LeituraMemoriaFiscal(1, 2, false); }),
        mesmoNome(157, "LeituraMemoriaFiscalSerial", [](E e) { QStringList l; e.LeituraMemoriaFiscalSerial(QDateTime(), QDateTime(), l, false); }),
        mesmoNome(158, "LeituraMemoriaFiscalSerial", [](E e) { QStringList l; e.LeituraMemoriaFiscalSerial(1, 2, l, false); }),
        mesmoNome(159, "LeituraMFDSerial", [](E e) { QStringList l; e.LeituraMFDSerial(QDateTime(), QDateTime(), l, {}); }),
        mesmoNome(160, "LeituraMFDSerial", [](E e) { QStringList l; e.LeituraMFDSerial(1, 2, l, {}); }),
        mesmoNome(161, "EspelhoMFD_DLL", [](E e) { e.EspelhoMFD_DLL(QDateTime(), QDateTime(), {}, {}); }),
        mesmoNome(162, "EspelhoMFD_DLL", [](E e) { e.EspelhoMFD_DLL(1, 2, {}, {}); }),
        mesmoNome(163, "ArquivoMFD_DLL", [](E e) { e.ArquivoMFD_DLL(QDateTime(), QDateTime(), {}, {}, 0); }),
        mesmoNome(164, "ArquivoMFD_DLL", [](E e) { e.ArquivoMFD_DLL(1, 2, {}, {}, 0, 0); }),
        mesmoNome(165, "ArquivoMF_Binario_DLL", [](E e) { e.ArquivoMF_Binario_DLL({}); }),
        mesmoNome(166, "ArquivoMFD_Binario_DLL", [](E e) { e.ArquivoMFD_Binario_DLL(0, {}, {}, {}); }),
        // One file per day through the library's file operation.
        nao(167, "ArquivosMFDDiarios", "ArquivoMFD_DLL", [agora](E e) { e.ArquivosMFDDiarios(QStringLiteral("/tmp"), QStringLiteral("1"), agora, agora); }),
        constante(168, "IdentificaOperador", "nada", [](E e) { e.IdentificaOperador(QStringLiteral("Ana")); return QStringLiteral("nada"); }),
        mesmoNome(169, "IdentificaPAF", [](E e) { e.IdentificaPAF({}, {}); }),
        mesmoNome(170, "RetornaInfoECF", [](E e) { e.RetornaInfoECF(QStringLiteral("1")); }),
        recusa(171, "TestaPodeAbrirCupom", QStringLiteral("Impressora nao foi Inicializada (Ativo = false)"), [](E e) { e.TestaPodeAbrirCupom(); }),
        mesmoNome(172, "DecodificaTexto", [](E e) { QString r; e.DecodificaTexto(u'0', {}, r); }),
        mesmoNome(173, "ProgramarBitmapPromocional", [](E e) { e.ProgramarBitmapPromocional(1, {}, 0); }),
        vazio(174, "TraduzirTag", [](E e) { return e.TraduzirTag(QStringLiteral("<n>")); }),
        constante(175, "TraduzirTagBloco", "conteudo", [](E e) { return e.TraduzirTagBloco(QStringLiteral("<ce>"), QStringLiteral("conteudo")); }),
        constante(176, "EhTagBarras", "true", [](E e) { return b(e.EhTagBarras(QStringLiteral("x<ean13>789</ean13>"))); }),
        constante(177, "CodificarPaginaDeCodigo", "Acucar", [](E e) { return e.CodificarPaginaDeCodigo(QStringLiteral("Açúcar")); }),
        constante(178, "DecodificarPaginaDeCodigo", "Açúcar", [](E e) { return e.DecodificarPaginaDeCodigo(QStringLiteral("Açúcar")); }),
    };
}

// Runs every non-composed row against one driver, in table order. Rows that change state, such as
// the decimal setters, therefore run before the rows that follow them.
TEST(SlotsDriverBaseTest, EverySlotOfTheBaseAnswersItsDefault)
{
    // Wires owner, component and driver to one another. The driver is built with the owner, and
    // componente.driver is set only afterwards because the driver must exist first.
    ComponenteTeste componente(false);
    kv::test::DonoVirtualTeste dono;
    dono.componente = &componente;
    TRURoECFClass ecf(&dono);
    componente.driver = &ecf;
    kv::test::RelogioTeste relogio;
    relogio.liga(ecf, nullptr);
    // Set directly before the loop, since slot 0 and every expected message read the model name.
    ecf.fpModeloStr = kModelo;

    // Built once; every row below runs against this single table and this single driver.
    const std::vector<Slot> tabela = slots_();
    // ASSERT stops the test on a wrong count, so no rows are checked against a table that gained
    // or lost slots.
    ASSERT_EQ(tabela.size(), 179u);
    for (size_t i = 0; i < tabela.size(); ++i) {
        const Slot &s = tabela[i];
        // Fails at the first row whose number does not match its position, names that operation,
        // and aborts the rest of the loop.
        ASSERT_EQ(s.numero, int(i)) << s.operacao;
        // Prefix for every failure message, such as "57 Estado", so a failing row can be found by
        // its number.
        const std::string nome = std::to_string(s.numero) + " " + s.operacao;
        if (s.tipo == Tipo::Composta)
            continue;
        // Called exactly once. The comparison is on text, so decimal, bool and date readers are
        // compared through the renderings defined above.
        if (s.tipo == Tipo::Constante) {
            EXPECT_EQ(s.chamada(ecf), s.texto) << nome;
            continue;
        }
        // A throwing row that returns normally records a failure, but the loop goes on to the next
        // row. An exception of any other type is not caught here; it leaves the loop and gtest
        // reports the test as failed.
        try {
            s.chamada(ecf);
            ADD_FAILURE() << nome << ": no error";
        } catch (const ERURoECFCMDInvalido &e) {
            // Builds the full unsupported message around texto. For the SubtotalizaNaoFiscal row
            // it begins "Procedure: SubtotalizaCupom \r\n", showing the delegated name, then the
            // model and the support address.
            if (s.tipo == Tipo::NaoImplementada)
                EXPECT_EQ(e.message(),
                          QStringLiteral("Procedure: ") + s.texto + QStringLiteral(" \r\n não implementada para a Impressora: ")
                              + kModelo + QStringLiteral("\r\n\r\nAjude no desenvolvimento do RURoECF. \r\nAcesse nosso Forum em: ")
                              + TRURoECFClass::EnderecoSuporte)
                    << nome;
            else
                EXPECT_EQ(e.message(), s.texto) << nome;
            // Rejects an Erro row that threw the refusal type, even when its message matched.
            EXPECT_NE(s.tipo, Tipo::Erro) << nome;
        } catch (const ERURoECFErro &e) {
            // Only Erro rows may throw this type. Its message must match texto exactly, including
            // the trailing space that the Sangria, Suprimento and VerificaFimLeitura texts end
            // with.
            EXPECT_EQ(s.tipo, Tipo::Erro) << nome;
            EXPECT_EQ(e.message(), s.texto) << nome;
        }
    }
    // Our own support page ends the message, never another project's.
    EXPECT_TRUE(TRURoECFClass::EnderecoSuporte.contains(QStringLiteral("kelvora")));
}

} // namespace
