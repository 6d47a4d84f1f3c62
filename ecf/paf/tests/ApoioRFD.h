/*
 * Tests start from RFDFixture. SetUp points DriverRFD at the fixture's ImpressoraRFD before inicia
 * builds, links and activates the component and the writer. DriverRFD answers every counter, date
 * and total question from that record. After each document call it advances the counters that
 * document uses, once the DriverGravador base call has run. Because the record and the folder
 * belong to the fixture, a test that calls para and then inicia gets a fresh program on the same
 * printer and the same files.
 */
#pragma once
// The fiscal-detail writer beside a component whose test printer keeps its
// counters (COO, CCF, GNF, GRG, CDC, CRZ, CRO) in a record that outlives
// the driver, so a test can stop the program and start it again on the same
// printer; the writer's clock is fixed.

#include "ecf/paf/TRURoRFD.h"
#include "ecf/paf/tests/ApoioPaf.h"
#include "ecf/tests/ApoioComponente.h"
#include "ecf/tests/ApoioECF.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace kv::test {

// The model code this file registers for DriverRFD in SetUp and unregisters in TearDown.
constexpr TRURoECFModelo kModeloRFD = TRURoECFModelo(95);

// What the printer remembers across restarts of the program.
struct ImpressoraRFD {
    // The starting counters: a coupon opened from these leaves coo at 101 and ccf at 51.
    int coo = 100, ccf = 50, gnf = 20, grg = 3, cdc = 2, crz = 10, cro = 2;
    QDate movimento{2026, 12, 14};
    bool arredonda = true;
    kv::Decimal grandeTotal{1000};
    QString dadosRZ;
    QString dadosUltimaRZ;
};

class DriverRFD : public DriverGravador
{
public:
    // Shared by every DriverRFD. p() dereferences it unchecked, so it must point at a live
    // ImpressoraRFD whenever a driver answers.
    static inline ImpressoraRFD *impressora = nullptr;

    explicit DriverRFD(TRURoComponent *dono)
        : DriverGravador(dono)
    {
        RFDID = QStringLiteral("BE9");
    }
    ImpressoraRFD &p() { return *impressora; }
    QString NumCupom() override { return QString::number(p().coo); }
    QString NumCCF() override { return QString::number(p().ccf); }
    QString NumGNF() override { return QString::number(p().gnf); }
    QString NumGRG() override { return QString::number(p().grg); }
    QString NumCDC() override { return QString::number(p().cdc); }
    QString NumCRZ() override { return QString::number(p().crz); }
    QString NumCRO() override { return QString::number(p().cro); }
    QString NumVersao() override { return QStringLiteral("01.00.05"); }
    QDateTime DataMovimento() override { return QDateTime(p().movimento, QTime(0, 0)); }
    QString DadosReducaoZ() override { return p().dadosRZ; }
    QString DadosUltimaReducaoZ() override { return p().dadosUltimaRZ; }
    bool Arredonda() override { return p().arredonda; }
    kv::Decimal GrandeTotal() override { return p().grandeTotal; }
    // The base call runs first; only then do COO and CCF advance by one each.
    void AbreCupom() override
    {
        DriverGravador::AbreCupom();
        ++p().coo;
        ++p().ccf;
    }
    void CancelaCupom(int coo) override
    {
        DriverGravador::CancelaCupom(coo);
        ++p().coo;
    }
    void AbreNaoFiscal(const QString &doc, const QString &nome, const QString &end) override
    {
        DriverGravador::AbreNaoFiscal(doc, nome, end);
        ++p().coo;
        ++p().gnf;
    }
    void AbreRelatorioGerencial(int indice) override
    {
        DriverGravador::AbreRelatorioGerencial(indice);
        ++p().coo;
        ++p().gnf;
        ++p().grg;
    }
    void LeituraX() override
    {
        DriverGravador::LeituraX();
        ++p().coo;
        ++p().gnf;
    }
    // A reduction advances COO and CRZ; from the defaults that gives coo 101 and crz 11.
    void ReducaoZ(const QDateTime &dt) override
    {
        DriverGravador::ReducaoZ(dt);
        ++p().coo;
        ++p().crz;
    }
};

// The reduction data of the test day, as the printer reports them before
// the reduction.
inline QString dadosReducaoTeste(const QString &dataMovimento = QStringLiteral("14/12/26"))
{
    // INI-style text with CRLF lines and comma decimals. The default date matches the printer's
    // movement day, and passing another date lets a test report a different day.
    return QStringLiteral("[ECF]\r\nDataMovimento=") + dataMovimento +
           QStringLiteral("\r\nNumCOO=108\r\nNumCRZ=10\r\nNumCRO=2\r\n"
                          "[Totalizadores]\r\nVendaBruta=60,00\r\nGrandeTotal=12345,67\r\nTotalDescontos=1,00\r\n"
                          "TotalCancelamentos=12,50\r\nTotalAcrescimos=0,50\r\nTotalNaoFiscal=5,00\r\n"
                          "[Aliquotas]\r\n01T1800=30,00\r\n02T0700=10,00\r\n03S0500=0,00\r\n"
                          "[OutrasICMS]\r\nTotalSubstituicaoTributaria=3,00\r\nTotalNaoTributado=2,00\r\n"
                          "TotalIsencao=1,00\r\n");
}

class RFDFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegistraDriversTeste();
        kv::RegistraDriverECF(kModeloRFD, [](TRURoComponent *dono) { return std::make_unique<DriverRFD>(dono); });
        // Set before inicia, since activation may already query the driver, which reads through
        // this pointer.
        DriverRFD::impressora = &impressora;
        impressora.dadosRZ = dadosReducaoTeste();
        ASSERT_TRUE(pasta.isValid());
        inicia();
    }
    void TearDown() override
    {
        // The program stops while the pointer is still valid. Only then is the pointer cleared and
        // the model's factory removed.
        para();
        DriverRFD::impressora = nullptr;
        kv::RegistraDriverECF(kModeloRFD, nullptr);
    }

    // The program starts: component and writer made, linked and activated.
    void inicia(bool comContribuinte = true)
    {
        ecf = std::make_unique<TRURoECF>();
        ecf->SetModelo(kModeloRFD);
        // The component and the writer read the same fixture time, so a test that moves agora
        // moves both clocks.
        ecf->Agora = [this] { return agora; };
        rfd = std::make_unique<TRURoRFD>();
        rfd->Agora = [this] { return agora; };
        rfd->SetDirRFD(pasta.path() + QStringLiteral("/RFD/"));
        rfd->SetSH_CNPJ(QStringLiteral("11.222.333/0001-81"));
        rfd->SetSH_IE(QStringLiteral("123.456.789"));
        rfd->SetSH_RazaoSocial(QStringLiteral("KELVORA SISTEMAS LTDA"));
        rfd->SetSH_NomeAplicativo(QStringLiteral("KELVORA PDV"));
        rfd->SetSH_NumeroAplicativo(QStringLiteral("1"));
        rfd->SetSH_VersaoAplicativo(QStringLiteral("2.0"));
        rfd->SetSH_COO(QStringLiteral("12"));
        rfd->SetECF(ecf.get());
        ecf->SetPorta(QStringLiteral("COM1"));
        ecf->Ativar();
        // The state the recording driver reports after each call: a sale after opening a coupon,
        // free after closing or cancelling, and blocked after a reduction.
        auto &e = static_cast<DriverGravador &>(ecf->Driver()).EstadoApos;
        e[QStringLiteral("AbreCupom")] = estVenda;
        e[QStringLiteral("FechaCupom")] = estLivre;
        e[QStringLiteral("CancelaCupom")] = estLivre;
        e[QStringLiteral("ReducaoZ")] = estBloqueada;
        // Filled only when the writer has no contributor name after activation, so a restart keeps
        // what it already holds. Passing comContribuinte = false starts without them.
        if (comContribuinte && rfd->CONT_RazaoSocial.isEmpty()) {
            rfd->CONT_RazaoSocial = QStringLiteral("MERCADO TESTE LTDA");
            rfd->CONT_Endereco = QStringLiteral("RUA DAS FLORES, 10");
            rfd->CONT_NumUsuario = 1;
            rfd->CONT_DataHoraCadastro = QDateTime(QDate(2025, 1, 2), QTime(8, 30, 0));
            rfd->CONT_CROCadastro = 1;
            rfd->CONT_GTCadastro = kv::Decimal(0);
            // Written to the writer's INI so the data outlive para and inicia.
            rfd->GravarINI();
        }
    }
    // The program ends.
    void para()
    {
        if (ecf)
            ecf->Desativar();
        // The writer, which keeps a pointer to the component, is destroyed first.
        rfd.reset();
        ecf.reset();
    }
    DriverGravador &driver() { return static_cast<DriverGravador &>(ecf->Driver()); }
    QString arquivoLog(const QString &nome) const { return QDir(rfd->DirECFLog).filePath(nome); }

    // Declared in this order so destruction runs writer first, then component, then printer
    // record, and the temporary folder last.
    QTemporaryDir pasta;
    ImpressoraRFD impressora;
    QDateTime agora{QDate(2026, 12, 14), QTime(10, 0, 0)};
    std::unique_ptr<TRURoECF> ecf;
    std::unique_ptr<TRURoRFD> rfd;
};

} // namespace kv::test
