/*
 * Provides the component tests with a recorder that stands in for a printer driver. Each operation
 * appends its name and its '|'-joined arguments to Chamadas, moves estado through EstadoApos, and
 * then raises once if its name is in Falhas. Readings return fixed values or the subtotal,
 * totalPago and numCupom fields, and reads of those three are counted. RegistraDriversTeste runs
 * the program's registry and then binds the recorder to the two test models; the second model
 * changes the code page, the column count and the pause message. ComponenteFixture builds a
 * component on the first model with a fixed clock, and its ativa activates on COM1, empties the
 * log and fills in the state transitions.
 */
#pragma once
// Fixtures of the component tests: a recording driver registered under two
// test models (it plays the printer: records every call with its
// arguments, keeps state, subtotal, amount paid and coupon number, raises
// on request) and a fixture that makes a component on the first model.

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/RegistroDriversECF.h"
#include "ecf/base/TRURoECFClass.h"
#include "ecf/base/TextoECF.h"
#include "ecf/component/TRURoECF.h"
#include "platform/device/TRURoDevice.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace kv::test {

// These model values are used only for the recorder's registrations below.
constexpr TRURoECFModelo kModeloTeste = TRURoECFModelo(90);
constexpr TRURoECFModelo kModeloTeste2 = TRURoECFModelo(91);

// Parses Latin-1 text through Decimal::fromString, so callers can write dec("4.99").
inline kv::Decimal dec(const char *texto) { return kv::Decimal::fromString(QString::fromLatin1(texto)); }

class DriverGravador : public TRURoECFClass
{
public:
    // Only the second model's driver switches to code page 850, a different pause message and 40
    // columns. Both set Dormir to a no-op so that waits take no time.
    explicit DriverGravador(TRURoComponent *dono, bool segundo = false)
        : TRURoECFClass(dono)
    {
        fpModeloStr = segundo ? QStringLiteral("Gravador 2") : QStringLiteral("Gravador");
        if (segundo) {
            PaginaDeCodigo = 850;
            MsgPausaRelatorio = QStringLiteral("Pausa do segundo");
            Colunas = 40;
        }
        Dormir = [](int) {};
    }

    // Ports a printer answers on (empty: every port).
    static inline QSet<QString> PortasQueRespondem;

    QStringList Chamadas;
    // Each entry fires once: falha removes the name before raising, so calling the same operation
    // again succeeds.
    QSet<QString> Falhas;  // operations that raise
    // Keyed by the call's name, the text before '(', as registra cuts it.
    std::map<QString, TRURoECFEstado> EstadoApos;  // the state an operation leaves
    // Starts free, and Estado returns it only while the driver is active.
    TRURoECFEstado estado = estLivre;
    QString numCupom = QStringLiteral("1234");
    kv::Decimal subtotal;
    kv::Decimal totalPago;
    // The value EstornaCCD returns, 2 unless a test changes it.
    int estornos = 2;
    int Leituras = 0;  // coupon number, subtotal and amount paid read
    QStringList linhasMFD{QStringLiteral("linha 1"), QStringLiteral("linha 2")};

    void Ativar() override
    {
        // The port is read before the active check. An already active driver returns at once, so a
        // second Ativar logs nothing.
        const QString porta = Device()->Porta();
        if (m_ativo)
            return;
        Chamadas << QStringLiteral("Ativar(%1)").arg(porta);
        // An empty set lets every port answer. Otherwise an unlisted port raises before m_ativo is
        // set, so the driver stays inactive and a later Ativar tries again.
        if (!PortasQueRespondem.isEmpty() && !PortasQueRespondem.contains(porta))
            throw ERURoECFSemResposta(QStringLiteral("Impressora não responde na porta ") + porta);
        m_ativo = true;
    }
    void Desativar() override { m_ativo = false; }
    TRURoECFEstado Estado() override
    {
        // Raises first if Estado is in Falhas. Otherwise an inactive driver reports
        // estNaoInicializada, whatever estado holds.
        falha(QStringLiteral("Estado"));
        return m_ativo ? estado : estNaoInicializada;
    }
    QString NumCupom() override
    {
        ++Leituras;
        return numCupom;
    }
    QString NumSerie() override { return QStringLiteral("BE0123456789012345"); }
    QString NumECF() override { return QStringLiteral("007"); }
    QString IE() override { return QStringLiteral("123.456.789.110"); }
    QString CNPJ() override { return QStringLiteral("01.234.567/0001-22"); }
    QDateTime DataHora() override { return QDateTime(QDate(2026, 12, 13), QTime(10, 20, 30)); }
    kv::Decimal Subtotal() override
    {
        ++Leituras;
        return subtotal;
    }
    kv::Decimal TotalPago() override
    {
        ++Leituras;
        return totalPago;
    }
    void IdentificaOperador(const QString &op) override
    {
        // Logged before the possible failure, so a failed identification still appears in
        // Chamadas. It does not go through registra, so EstadoApos has no effect on it.
        Chamadas << QStringLiteral("IdentificaOperador(%1)").arg(op);
        falha(QStringLiteral("IdentificaOperador"));
    }

    void CarregaAliquotas() override
    {
        // The base call comes first, then three rates are added: 01 at 18 and 02 at 7 of type T,
        // and 03 at 5 of type S.
        TRURoECFClass::CarregaAliquotas();
        const auto nova = [&](const char *indice, const char *valor, char tipo) {
            auto *a = new TRURoECFAliquota;
            a->Indice = QString::fromLatin1(indice);
            a->Aliquota = dec(valor);
            a->SetTipo(QLatin1Char(tipo));
            fpAliquotas->Add(a);
        };
        nova("01", "18", 'T');
        nova("02", "7", 'T');
        nova("03", "5", 'S');
    }
    void CarregaFormasPagamento() override
    {
        TRURoECFClass::CarregaFormasPagamento();
        const auto nova = [&](const char *indice, const QString &descricao, bool vinculado) {
            auto *f = new TRURoECFFormaPagamento;
            f->Indice = QString::fromLatin1(indice);
            f->Descricao = descricao;
            f->PermiteVinculado = vinculado;
            fpFormasPagamento->Add(f);
        };
        // Only CARTAO allows a linked receipt.
        nova("01", QStringLiteral("DINHEIRO"), false);
        nova("02", QStringLiteral("CARTAO"), true);
    }
    void CarregaComprovantesNaoFiscais() override
    {
        TRURoECFClass::CarregaComprovantesNaoFiscais();
        // The table gets a single receipt, with index 03.
        auto *c = new TRURoECFComprovanteNaoFiscal;
        c->Indice = QStringLiteral("03");
        c->Descricao = QStringLiteral("SUPRIMENTO");
        fpComprovantesNaoFiscais->Add(c);
    }

    // The log entry carries ModoPreVenda as its argument.
    void AbreCupom() override { registra(QStringLiteral("AbreCupom(%1)").arg(ModoPreVenda)); }
    void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquota, const kv::Decimal &qtd,
                   const kv::Decimal &vu, const kv::Decimal &vda, const QString &unidade, const QString &tipo,
                   const QString &da, int departamento) override
    {
        // The nine string arguments fill %1 to %9. The department is appended after them along
        // with the closing parenthesis, giving entries such as VendeItem(789|ARROZ|T01|...|0).
        registra(QStringLiteral("VendeItem(%1|%2|%3|%4|%5|%6|%7|%8|%9|")
                     .arg(codigo, descricao, aliquota, qtd.toString(), vu.toString(), vda.toString(), unidade, tipo, da)
                 + QString::number(departamento) + u')');
    }
    void SubtotalizaCupom(const kv::Decimal &da, const QString &msg) override
    {
        registra(QStringLiteral("SubtotalizaCupom(%1|%2)").arg(da.toString(), msg));
    }
    void EfetuaPagamento(const QString &cod, const kv::Decimal &valor, const QString &obs, bool vinc, int meio) override
    {
        registra(QStringLiteral("EfetuaPagamento(%1|%2|%3|%4|%5)").arg(cod, valor.toString(), obs).arg(vinc).arg(meio));
        // Added only after registra returns, so a payment made to fail leaves totalPago unchanged.
        // Successful payments accumulate and are what TotalPago reports.
        totalPago += valor;
    }
    void FechaCupom(const QString &obs, int bmp) override { registra(QStringLiteral("FechaCupom(%1|%2)").arg(obs).arg(bmp)); }
    void CancelaCupom(int coo) override { registra(QStringLiteral("CancelaCupom(%1)").arg(coo)); }
    void AbreNaoFiscal(const QString &doc, const QString &nome, const QString &end) override
    {
        registra(QStringLiteral("AbreNaoFiscal(%1|%2|%3)").arg(doc, nome, end));
    }
    void RegistraItemNaoFiscal(const QString &cnf, const kv::Decimal &valor, const QString &obs) override
    {
        registra(QStringLiteral("RegistraItemNaoFiscal(%1|%2|%3)").arg(cnf, valor.toString(), obs));
    }
    void SubtotalizaNaoFiscal(const kv::Decimal &da, const QString &msg) override
    {
        registra(QStringLiteral("SubtotalizaNaoFiscal(%1|%2)").arg(da.toString(), msg));
    }
    void EfetuaPagamentoNaoFiscal(const QString &cod, const kv::Decimal &valor, const QString &obs, bool vinc) override
    {
        registra(QStringLiteral("EfetuaPagamentoNaoFiscal(%1|%2|%3|%4)").arg(cod, valor.toString(), obs).arg(vinc));
    }
    void FechaNaoFiscal(const QString &obs, int bmp) override
    {
        registra(QStringLiteral("FechaNaoFiscal(%1|%2)").arg(obs).arg(bmp));
    }
    void ProgramaFormaPagamento(QString &descricao, bool vinculado, const QString &posicao) override
    {
        registra(QStringLiteral("ProgramaFormaPagamento(%1|%2|%3)").arg(descricao).arg(vinculado).arg(posicao));
    }
    void CancelaNaoFiscal() override { registra(QStringLiteral("CancelaNaoFiscal")); }
    int EstornaCCD(bool todos) override
    {
        registra(QStringLiteral("EstornaCCD(%1)").arg(todos));
        // Returned only if registra did not raise.
        return estornos;
    }
    void AbreCupomVinculado(const QString &coo, const QString &fpg, const QString &cnf, const kv::Decimal &valor) override
    {
        registra(QStringLiteral("AbreCupomVinculado(%1|%2|%3|%4)").arg(coo, fpg, cnf, valor.toString()));
    }
    void LinhaCupomVinculado(const QString &linha) override { registra(QStringLiteral("LinhaCupomVinculado(%1)").arg(linha)); }
    void AbreRelatorioGerencial(int indice) override { registra(QStringLiteral("AbreRelatorioGerencial(%1)").arg(indice)); }
    void LinhaRelatorioGerencial(const QString &linha, int bmp) override
    {
        registra(QStringLiteral("LinhaRelatorioGerencial(%1|%2)").arg(linha).arg(bmp));
    }
    void FechaRelatorio() override { registra(QStringLiteral("FechaRelatorio")); }
    void LeituraX() override { registra(QStringLiteral("LeituraX")); }
    void ReducaoZ(const QDateTime &) override { registra(QStringLiteral("ReducaoZ")); }
    void LeituraMFDSerial(const QDateTime &, const QDateTime &, QStringList &linhas, const TRURoECFTiposDocumento &) override
    {
        registra(QStringLiteral("LeituraMFDSerial"));
        // Replaces the caller's list with linhasMFD, which holds two lines by default. The dates
        // and document types are not used.
        linhas = linhasMFD;
    }

protected:
    // Payment forms programmed on a test printer, kept in its table after
    // its own, each with the next index.
    void acrescentaFormas(const QStringList &descricoes)
    {
        // Each new index is the table's count plus one, zero-padded to two digits; after the two
        // forms from CarregaFormasPagamento, the first one added is 03. Every added form allows a
        // linked receipt.
        for (const QString &d : descricoes) {
            auto *f = new TRURoECFFormaPagamento;
            f->Indice = QStringLiteral("%1").arg(fpFormasPagamento->Count() + 1, 2, 10, QLatin1Char('0'));
            f->Descricao = d;
            f->PermiteVinculado = true;
            fpFormasPagamento->Add(f);
        }
    }

private:
    void falha(const QString &nome)
    {
        if (Falhas.contains(nome)) {
            Falhas.remove(nome);
            throw ERURoECFErro(nome + QStringLiteral(" falhou"));
        }
    }
    // Records the call, moves the printer's state, then raises when asked
    // (a printer may do the work and still answer an error).
    void registra(const QString &chamada)
    {
        Chamadas << chamada;
        // The name is the text before the first '(', or the whole text when there is none, as with
        // CancelaNaoFiscal or LeituraX.
        const QString nome = chamada.left(chamada.indexOf(u'(') < 0 ? chamada.size() : chamada.indexOf(u'('));
        const auto it = EstadoApos.find(nome);
        if (it != EstadoApos.end())
            estado = it->second;
        falha(nome);
    }
};

// The test models' drivers; the program's own registry is run first, as the
// program does at start.
inline void RegistraDriversTeste()
{
    kv::RegistraDriversECF();
    // Each factory returns a new recorder held by a unique_ptr; the second factory passes segundo
    // as true.
    kv::RegistraDriverECF(kModeloTeste, [](TRURoComponent *dono) { return std::make_unique<DriverGravador>(dono); });
    kv::RegistraDriverECF(kModeloTeste2,
                          [](TRURoComponent *dono) { return std::make_unique<DriverGravador>(dono, true); });
}

class ComponenteFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegistraDriversTeste();
        // The port set is static and shared by every driver and test, so it is emptied before each
        // test.
        DriverGravador::PortasQueRespondem.clear();
        ecf = std::make_unique<TRURoECF>();
        ecf->SetModelo(kModeloTeste);
        // The component's clock is fixed to the same instant the recorder's DataHora reports.
        ecf->Agora = [] { return QDateTime(QDate(2026, 12, 13), QTime(10, 20, 30)); };
    }
    // The cast holds only while the component's model is one of the two bound to DriverGravador,
    // as SetUp ensures.
    DriverGravador &driver() { return static_cast<DriverGravador &>(ecf->Driver()); }
    // The driver's calls from the last mark on.
    QStringList chamadas() { return driver().Chamadas; }
    void ativa()
    {
        ecf->SetPorta(QStringLiteral("COM1"));
        ecf->Ativar();
        driver().Chamadas.clear();
        // Opening a coupon leads to sale, subtotalling to payment, and closing or cancelling a
        // document back to free. These are filled in after activation, and any operation not
        // listed leaves the state unchanged.
        auto &e = driver().EstadoApos;
        e[QStringLiteral("AbreCupom")] = estVenda;
        e[QStringLiteral("SubtotalizaCupom")] = estPagamento;
        e[QStringLiteral("FechaCupom")] = estLivre;
        e[QStringLiteral("CancelaCupom")] = estLivre;
        e[QStringLiteral("AbreNaoFiscal")] = estNaoFiscal;
        e[QStringLiteral("FechaNaoFiscal")] = estLivre;
        e[QStringLiteral("AbreRelatorioGerencial")] = estRelatorio;
        e[QStringLiteral("FechaRelatorio")] = estLivre;
    }

    std::unique_ptr<TRURoECF> ecf;
};

// The component activated on its test port, the driver's log emptied.
class ComponenteAtivoFixture : public ComponenteFixture
{
protected:
    void SetUp() override
    {
        ComponenteFixture::SetUp();
        ativa();
    }
};

// The message the call raises, or "<nenhum erro>".
inline QString mensagemDe(const std::function<void()> &f)
{
    // Only exceptions derived from std::exception are caught and turned into text by
    // MensagemDeECF; anything else thrown passes through.
    try {
        f();
    } catch (const std::exception &e) {
        return MensagemDeECF(e);
    }
    return QStringLiteral("<nenhum erro>");
}

} // namespace kv::test
