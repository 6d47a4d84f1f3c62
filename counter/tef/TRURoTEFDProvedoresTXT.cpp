#include "counter/tef/TRURoTEFDProvedoresTXT.h"

#include "counter/tef/PastasTEF.h"
#include "counter/tef/TRURoTEFD.h"
#include "platform/util/Texto.h"

TRURoTEFDDial::TRURoTEFDDial(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(gpTefDial, QStringLiteral("TEF_DIAL"), R"(C:\TEF_DIAL\req\intpos.001)",
                  R"(C:\TEF_DIAL\resp\intpos.001)", R"(C:\TEF_DIAL\resp\intpos.sts)",
                  R"(C:\TEF_DIAL\req\intpos.tmp)", R"(C:\TEF_DIAL\tef_dial.exe)");
}

TRURoTEFDDisc::TRURoTEFDDisc(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(gpTefDisc, QStringLiteral("TEF_Disc"), R"(C:\TEF_Disc\req\intpos.001)",
                  R"(C:\TEF_Disc\resp\intpos.001)", R"(C:\TEF_Disc\resp\intpos.sts)",
                  R"(C:\TEF_Disc\req\intpos.tmp)", R"(C:\TEF_Disc\tef_Disc.exe)");
}

TRURoTEFDHiper::TRURoTEFDHiper(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(gpHiperTef, QStringLiteral("HiperTEF"), R"(C:\HiperTEF\req\IntPos.001)",
                  R"(C:\HiperTEF\resp\IntPos.001)", R"(C:\HiperTEF\resp\IntPos.sts)",
                  R"(c:\HiperTEF\req\IntPos.tmp)", R"(C:\HiperTEF\HiperTEF.exe)");
}

TRURoTEFDGpu::TRURoTEFDGpu(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(gpTefGpu, QStringLiteral("TEF_GPU"), R"(C:\TEF_GPU\req\intpos.001)",
                  R"(C:\TEF_GPU\resp\intpos.001)", R"(C:\TEF_GPU\resp\intpos.sts)",
                  R"(C:\TEF_GPU\req\intpos.tmp)", R"(C:\TEF_GPU\GPU.exe)");
}

TRURoTEFDGoodCard::TRURoTEFDGoodCard(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(gpGoodCard, QStringLiteral("GoodCard"), R"(C:\good\getreq.dat)", R"(C:\good\getresp.dat)",
                  R"(C:\good\getstat.dat)", R"(C:\good\gettemp.dat)", R"(C:\good\GETGoodMed.exe)");
}

TRURoTEFDFoxWin::TRURoTEFDFoxWin(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(gpFoxWin, QStringLiteral("FwTEF"), R"(C:\FwTEF\req\intpos.001)", R"(C:\FwTEF\rsp\intpos.001)",
                  R"(C:\FwTEF\rsp\intpos.sts)", R"(C:\FwTEF\req\intpos.tmp)", R"(C:\FwTEF\bin\FwTEF.exe)");
}

TRURoTEFDPetroCard::TRURoTEFDPetroCard(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(gpPetrocard, QStringLiteral("PetroCard"), R"(C:\CardTech\req\intpos.001)",
                  R"(C:\CardTech\resp\intpos.001)", R"(C:\CardTech\resp\intpos.sts)",
                  R"(C:\CardTech\req\intpos.tmp)", R"(C:\CardTech\sac.exe)");
}

TRURoTEFDCrediShop::TRURoTEFDCrediShop(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(gpCrediShop, QStringLiteral("CrediShop"), R"(C:\tef_cshp\req\intpos.001)",
                  R"(C:\tef_cshp\resp\intpos.001)", R"(C:\tef_cshp\resp\intpos.sts)",
                  R"(C:\tef_cshp\req\intpos.tmp)", R"(C:\tef_cshp\vpos_tef.exe)");
}

TRURoTEFDConvCard::TRURoTEFDConvCard(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(gpConvCard, QStringLiteral("ConvCard"), R"(C:\ger_convenio\tx\crtsol.001)",
                  R"(C:\ger_convenio\rx\crtsol.001)", R"(C:\ger_convenio\rx\crtsol.ok)",
                  R"(C:\ger_convenio\tx\crtsol.tmp)", R"(C:\ger_convcard\convcard.exe)");
}

TRURoTEFDCliSitefModular::TRURoTEFDCliSitefModular(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(gpCliSiTefModular, QStringLiteral("CliSiTefModular"), R"(C:\Client\req\intpos.001)",
                  R"(C:\Client\resp\intpos.001)", R"(C:\Client\resp\intpos.sts)",
                  R"(C:\Client\req\intpos.tmp)", R"(C:\Client\ClientSiTef.exe)");
}

TRURoTEFDDirecao::TRURoTEFDDirecao(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(gpTefDirecao, QStringLiteral("TEF_Direcao"), R"(C:\TEF_DIAL\req\intpos.001)",
                  R"(C:\TEF_DIAL\resp\intpos.001)", R"(C:\TEF_DIAL\resp\intpos.sts)",
                  R"(C:\TEF_DIAL\req\intpos.tmp)", R"(C:\DPOS8\Bin\GPDirecao.exe)");
}

TRURoTEFDElgin::TRURoTEFDElgin(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(gpTefElgin, QStringLiteral("TEF_Elgin"), R"(C:\Cliente\req\intpos.001)",
                  R"(C:\Cliente\resp\intpos.001)", R"(C:\Cliente\resp\intpos.sts)",
                  R"(C:\Cliente\req\intpos.tmp)", R"(C:\ELGIN\TEFPassivo\E1_TEFPay_Passivo.exe)");
}

TRURoTEFDAuttar::TRURoTEFDAuttar(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(gpTefAuttar, QStringLiteral("TEFAuttar"), R"(C:\Auttar_TefIP\req\intpos.001)",
                  R"(C:\Auttar_TefIP\resp\intpos.001)", R"(C:\Auttar_TefIP\resp\intpos.sts)",
                  R"(C:\Auttar_TefIP\req\intpos.tmp)", nullptr);
    SetGPExeName(ProgramaGerentePadrao());
}

QString TRURoTEFDAuttar::ProgramaGerentePadrao()
{
    QString pasta = kv::aparar(qEnvironmentVariable("ProgramFiles(x86)"));
    if (pasta.isEmpty())
        pasta = kv::aparar(qEnvironmentVariable("ProgramFiles"));
    if (pasta.isEmpty())
        return kv::CaminhoTEF(R"(C:\Program Files (x86)\Auttar\IntegradorTEF-IP.exe)");
    return kv::CaminhoTEF(pasta + QString::fromLatin1(R"(\Auttar\IntegradorTEF-IP.exe)"));
}

void TRURoTEFDAuttar::FinalizarRequisicao()
{
    VerificarIniciouRequisicao();
    const QString header = Req()->Header();
    if ((header == QLatin1String("CRT") || header == QLatin1String("CNF")) &&
        Owner()->RespostasPendentes()->Count() > 0)
        Req()->Conteudo.GravaInformacao(99, 0, QStringLiteral("1"));
    TRURoTEFDClassTXT::FinalizarRequisicao();
}
