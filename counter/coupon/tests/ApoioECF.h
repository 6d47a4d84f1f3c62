#pragma once
// The fixture of the printer imports: a company, the stand-in of the
// printer's vendor library loaded through the workstation's setting, and a
// work folder for the files it writes.

#include "core/RotinasBematech.h"
#include "core/Sessao.h"
#include "core/TRegistroWindows.h"
#include "core/tests/ApoioTelas.h"
#include "counter/coupon/ArquivoRegistrosECF.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"
#include "CaminhosTeste.h"

#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <functional>
#include <future>
#include <thread>
#include <gtest/gtest.h>

namespace kv::test {

struct ImpressoraFalsa {
    void *biblioteca = dlopen(KV_TEST_IMPRESSORA_FISCAL, RTLD_NOW);
    template <typename Fn>
    Fn rotina(const char *nome) const
    {
        return reinterpret_cast<Fn>(dlsym(biblioteca, nome));
    }
    // The code the record routines return and the text they write (none: no
    // file appears).
    void arquivo(int retorno, const char *conteudo) const
    {
        rotina<void (*)(int, const char *)>("teste_define_arquivo")(retorno, conteudo);
    }
    void serie(const char *serie) const { rotina<void (*)(const char *)>("teste_define_numero_serie")(serie); }
    void retornoSerie(int retorno) const { rotina<void (*)(int)>("teste_define_serie")(retorno); }
    int gerados() const { return rotina<int (*)()>("teste_arquivos_gerados")(); }
    QString ultimaChamada() const { return QString::fromLatin1(rotina<const char *(*)()>("teste_ultima_chamada")()); }
    // The last coupon's number and the codes of its reading, of its
    // cancellation and of the CAT-52 generation; the number the printer
    // reports after a cancellation (empty: unchanged). Clears the counters,
    // the chosen failure and the call log.
    void cupom(const char *numero, int retornoNumero = 1, int retornoCancela = 1, const char *depois = "",
               int retornoCat52 = 1) const
    {
        rotina<void (*)(const char *, int, int, const char *, int)>("teste_define_cupom")(
            numero, retornoNumero, retornoCancela, depois, retornoCat52);
    }
    // The n-th call (from 1) of the named entry point answers `codigo`.
    void falha(const char *entrada, int chamada, int codigo) const
    {
        rotina<void (*)(const char *, int, int)>("teste_falha_chamada")(entrada, chamada, codigo);
    }
    // The printer's status bytes as RetornoImpressoraMFD reads them.
    void status(int ack, int st1, int st2) const
    {
        rotina<void (*)(int, int, int, int, int)>("teste_define")(1, 1, ack, st1, st2);
    }
    int cancelamentos() const { return rotina<int (*)()>("teste_cancelamentos")(); }
    int downloadsMFD() const { return rotina<int (*)()>("teste_downloads_mfd")(); }
    QStringList log() const
    {
        return QString::fromLatin1(rotina<const char *(*)()>("teste_bema_log")()).split(u'\n', Qt::SkipEmptyParts);
    }
    ~ImpressoraFalsa()
    {
        cupom("000123");
        status(6, 0, 0);
        serie("BE051234567890A");
        retornoSerie(1);
        arquivo(1, nullptr);
        dlclose(biblioteca);
    }
};

struct BancoECF : BancoDeTela {
    QTemporaryDir pastaRegistro, pasta;
    ImpressoraFalsa impressora;
    int empresaAnterior = CodigoEmpresa;

    BancoECF()
    {
        definirPastaRegistro(pastaRegistro.path());
        GravaRegistro(QString::fromLatin1(ChaveBibliotecaBematech), QStringLiteral(KV_TEST_IMPRESSORA_FISCAL));
        GravaRegistro(QString::fromLatin1(ChavePastaArquivosECF), pasta.path());
        tdb.exec("insert into par (parcod, pardes) values (70, 'LOJA CENTRO') on conflict (parcod) do update set "
                 "pardes = excluded.pardes");
        tdb.exec("insert into emp (empparcod) values (70) on conflict do nothing");
        CodigoEmpresa = 70;
    }
    ~BancoECF()
    {
        CodigoEmpresa = empresaAnterior;
        definirPastaRegistro(QString());
    }
    // Another workstation takes the lock of a printer's import (kind and
    // serial), writes `insercao` and commits once this one waits for that
    // lock; `aqui` is this workstation's import, run meanwhile.
    void comOutraEstacaoImportando(const QString &tipo, const QString &serie, const QString &insercao,
                                   const std::function<void()> &aqui)
    {
        TDatabase outra;
        outra.SetConnectionString(tdb.conninfo());
        outra.Open();
        std::promise<void> gravou;
        std::thread estacao([&] {
            outra.StartTransaction();
            outra.Execute(QStringLiteral("select pg_advisory_xact_lock(hashtext('%1'), hashtext('%2'))").arg(tipo, serie));
            outra.Execute(insercao);
            gravou.set_value();
            waitForLockWaiter(tdb);
            outra.Commit();
        });
        gravou.get_future().wait();
        aqui();
        estacao.join();
    }
    // From now on the server refuses every row inserted into the table,
    // with the message.
    void recusaInsercoes(const QString &tabela, const QString &motivo)
    {
        tdb.exec(QStringLiteral("create function recusa_%1() returns trigger language plpgsql as $$ begin "
                                "raise exception '%2'; end $$")
                     .arg(tabela, motivo));
        tdb.exec(QStringLiteral("create trigger recusa_%1 before insert on %1 for each row execute function recusa_%1()")
                     .arg(tabela));
    }
    QString arquivo(const QString &nome, const QByteArray &conteudo) const
    {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
        return caminho;
    }
};

// The text of a message after its login line.
inline QString textoMensagem(const ShownDialog &d)
{
    return d.text.section(u'\n', 1);
}

// Runs `acao` with its dialogs answered in turn by `respostas`; the texts
// shown (a message's after its login line).
inline QStringList MensagensDe(const QStringList &respostas, const std::function<void()> &acao)
{
    ModalScript script;
    for (const QString &r : respostas)
        script.press(r);
    acao();
    QStringList textos;
    for (const ShownDialog &d : script.shown())
        textos << (d.dialogClass == QLatin1String("TFormMens") ? textoMensagem(d) : d.text);
    return textos;
}

} // namespace kv::test
